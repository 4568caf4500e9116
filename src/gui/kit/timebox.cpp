/*
 * Makes an editable hour or minute combo box whose line edit accepts only digits. Whenever the
 * given validity test refuses the text shown, the text turns red and the box gets a warning
 * tooltip.
 */
#include "gui/kit/timebox.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace zvq {

QComboBox* timeBox(QWidget* parent, const char* objectName, const QStringList& items,
                   const QRect& geometry, std::function<bool(const QString&)> valid) {
    auto* b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setEditable(true);
    // Typed values are never added to the drop-down list.
    b->setInsertPolicy(QComboBox::NoInsert);
    b->addItems(items);
    b->setMaxVisibleItems(24);
    b->setGeometry(geometry);
    b->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), b));
    // The box is the connection's context, so the check ends with the box; `valid` is moved into
    // the lambda.
    QObject::connect(b, &QComboBox::editTextChanged, b, [b, valid = std::move(valid)](const QString& text) {
        QPalette p = b->lineEdit()->palette();
        p.setColor(QPalette::Text, valid(text) ? b->palette().color(QPalette::Text) : QColor(Qt::red));
        b->lineEdit()->setPalette(p);
        b->setToolTip(valid(text) ? QString() : QStringLiteral("Такого времени нет: оно не будет напечатано"));
    });
    return b;
}

} // namespace zvq
