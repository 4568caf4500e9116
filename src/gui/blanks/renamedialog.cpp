#include "gui/blanks/renamedialog.h"

#include "core/blanks/blankfolder.h"
#include "gui/kit/label.h"
#include "gui/kit/msgbox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace zvq {

RenameDialog::RenameDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Tfaskname"));
    setWindowTitle(QStringLiteral(" Переименовать бланк"));
    setFixedSize(360, 120);
    label(this, QStringLiteral("Название бланка"), QPoint(12, 10));
    ename_ = new QLineEdit(this);
    ename_->setObjectName(QStringLiteral("ename"));
    ename_->setMaxLength(120);
    ename_->setGeometry(12, 32, 336, 24);
    ename_->installEventFilter(this);
    bok_ = new QPushButton(QStringLiteral("OK"), this);
    bok_->setObjectName(QStringLiteral("bok"));
    bok_->setGeometry(168, 78, 85, 28);
    bok_->setDefault(true);
    auto* bcanc = new QPushButton(QStringLiteral("Отмена"), this);
    bcanc->setObjectName(QStringLiteral("bcanc"));
    bcanc->setGeometry(263, 78, 85, 28);
    connect(ename_, &QLineEdit::textChanged, this, &RenameDialog::textEdited);
    connect(bok_, &QPushButton::clicked, this, &RenameDialog::okClicked);
    connect(bcanc, &QPushButton::clicked, this, &QDialog::reject);
}

QString RenameDialog::text() const { return ename_->text(); }

QString RenameDialog::ask(const QString& oldName) {
    oldName_ = oldName;
    ename_->setText(oldName);
    ename_->selectAll();
    if (parentWidget()) {
        const QRect p = parentWidget()->frameGeometry();
        move(p.left() + (p.width() - width()) / 2, p.top() + (p.height() - height()) / 2);
    }
    if (exec() != QDialog::Accepted)
        return {};
    return ename_->text().trimmed();
}

bool RenameDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ename_ && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (std::any_of(typed.begin(), typed.end(), forbiddenInBlankName))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RenameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ename_->setFocus();
}

void RenameDialog::textEdited() {
    // A paste (or a drop) may bring what the keys could not.
    const QString text = ename_->text();
    const QString clean = cleanBlankName(text);
    if (clean != text) {
        const int cursor = ename_->cursorPosition();
        ename_->setText(clean);
        ename_->setCursorPosition(cursor);
    }
    bok_->setEnabled(!clean.trimmed().isEmpty());
}

void RenameDialog::okClicked() {
    if (ename_->text() == oldName_) {
        reject();
        return;
    }
    if (taken_ && taken_(ename_->text().trimmed())) {
        msgbox(this, QStringLiteral("Бланк с таким именем уже существует!"),
               QStringLiteral("Невозможно переименовать"), MsgIcon::Warning);
        return;
    }
    accept();
}

} // namespace zvq
