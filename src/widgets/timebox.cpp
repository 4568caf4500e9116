/*
 * Creates the combo box with NoInsert, so text typed into it is never added to the list and the
 * given items stay the only ones listed.
 */
#include "widgets/timebox.h"

namespace zvq {

QComboBox* timeBox(QWidget* parent, const char* objectName, const QStringList& items,
                   const QRect& geometry) {
    auto* b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->addItems(items);
    b->setMaxVisibleItems(24);
    b->setGeometry(geometry);
    return b;
}

} // namespace zvq
