/*
 * Paints a tab bar whose tabs all share one fixed size. The style draws only each tab's shape,
 * with its text and icon removed. The icon and caption are then drawn by hand, in the window text
 * colour for the current tab and grey for the others.
 */
#include "gui/kit/tabbar.h"

#include <QPainter>
#include <QStyleOptionTab>

namespace zvq {
namespace {
const QColor kInactiveText(153, 153, 153);
}

PaintedTabBar::PaintedTabBar(QSize tabSize, QWidget* parent) : QTabBar(parent), tabSize_(tabSize) {}

QSize PaintedTabBar::tabSizeHint(int) const { return tabSize_; }

void PaintedTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        // Cleared so the style draws no caption or icon under the hand-painted ones.
        opt.text.clear();
        opt.icon = QIcon();
        style()->drawControl(QStyle::CE_TabBarTabShape, &opt, &p, this);
        const QRect r = tabRect(i);
        const bool active = i == currentIndex();
        // The same pen colours both kinds of tab; an icon is also drawn Disabled on an inactive
        // tab.
        p.setPen(active ? palette().color(QPalette::WindowText) : kInactiveText);
        const QIcon icon = tabIcon(i);
        if (icon.isNull()) {
            p.drawText(r, Qt::AlignCenter, tabText(i));
            continue;
        }
        icon.paint(&p, QRect(r.left() + 22, r.top() + 22, 32, 32), Qt::AlignCenter,
                   active ? QIcon::Normal : QIcon::Disabled);
        const QString caption = tabText(i);
        // Centred on the fixed tab width, then moved 4 px right: a 40 px caption in a 75 px tab
        // starts (75 - 40) / 2 + 4 = 21 px in.
        const int x = r.left() + (tabSize_.width() - p.fontMetrics().horizontalAdvance(caption)) / 2 + 4;
        p.drawText(QPoint(x, r.top() + 60 + p.fontMetrics().ascent()), caption);
    }
}

} // namespace zvq
