/*
 * Draws a small square that shows three diagonal ridges. A mouse press hands the resize of the
 * top-level window to the window system. The grip does not follow its parent by itself, so its
 * owner must call place() after the parent's size changes.
 */
#include "gui/kit/grip.h"

#include <QPainter>
#include <QWindow>

namespace zvq {

Grip::Grip(QWidget* parent, int side) : QWidget(parent) {
    setObjectName(QStringLiteral("grip"));
    setFixedSize(side, side);
    setCursor(Qt::SizeFDiagCursor);
}

void Grip::place() {
    if (QWidget* p = parentWidget())
        move(p->width() - width(), p->height() - height());
    raise();
}

void Grip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole square with the button colour before the ridges are drawn over it.
    p.fillRect(rect(), palette().color(QPalette::Button));
    // Three ridges in the bottom-right 13 x 13, each a highlight line and two grey lines,
    // 4 px apart.
    p.translate(width() - 13, height() - 13);
    // Each ridge runs from the bottom edge to the right edge. Ridge k starts at offset 4k + 1,
    // giving lines at 1–3, 5–7 and 9–11.
    for (int k = 0; k < 3; ++k) {
        const int o = 4 * k;
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(o + 1, 12, 12, o + 1);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(o + 2, 12, 12, o + 2);
        p.drawLine(o + 3, 12, 12, o + 3);
    }
}

// Does nothing when the window has no native handle yet. Bottom and right together mean the
// corner.
void Grip::mousePressEvent(QMouseEvent*) {
    if (QWindow* w = window()->windowHandle())
        w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
}

} // namespace zvq
