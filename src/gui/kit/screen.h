#pragma once

#include <QSize>

class QWidget;

namespace zvq {

// The size of the screen a widget is on (the primary screen before it is shown).
QSize screenSizeOf(const QWidget* widget);

} // namespace zvq
