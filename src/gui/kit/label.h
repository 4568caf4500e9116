#pragma once

#include <QPoint>
#include <QString>

class QLabel;
class QWidget;

namespace zvq {

// A caption sized to its text at a place of its parent, bold when asked.
QLabel* label(QWidget* parent, const QString& text, QPoint at, bool bold = false);

} // namespace zvq
