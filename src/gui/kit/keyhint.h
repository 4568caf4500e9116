#pragma once

#include <QKeySequence>
#include <QString>

namespace zvq {

// A command's hint with the keys that run it after it, as a desktop user expects them
// named: "Сохранить наряд (Ctrl+S)".
QString hintWithKeys(const QString& hint, const QKeySequence& keys);

} // namespace zvq
