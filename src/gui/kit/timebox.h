#pragma once

#include <QComboBox>

#include <functional>

namespace zvq {

// An hour or minute box: editable, the given items in its drop-down list (24 visible).
// Only digits reach it, typed, pasted or dropped; a text `valid` refuses shows red.
QComboBox* timeBox(QWidget* parent, const char* objectName, const QStringList& items,
                   const QRect& geometry, std::function<bool(const QString&)> valid);

} // namespace zvq
