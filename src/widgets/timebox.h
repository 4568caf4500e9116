#pragma once

#include <QComboBox>

namespace zvq {

// An hour or minute box: editable, the given items in its drop-down list (24 visible).
QComboBox* timeBox(QWidget* parent, const char* objectName, const QStringList& items,
                   const QRect& geometry);

} // namespace zvq
