/*
 * Gives the size of the widget's screen, else of the primary screen, else 1024 x 768 when there is
 * no screen at all.
 */
#include "gui/kit/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zvq {

QSize screenSizeOf(const QWidget* widget) {
    const QScreen* s = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

} // namespace zvq
