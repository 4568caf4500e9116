/*
 * Creates a parent-owned label and makes its font bold first when asked, so that adjustSize sizes
 * it for the bold text. It then moves the label to the given point.
 */
#include "gui/kit/label.h"

#include <QLabel>

namespace zvq {

QLabel* label(QWidget* parent, const QString& text, QPoint at, bool bold) {
    auto* l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->adjustSize();
    l->move(at);
    return l;
}

} // namespace zvq
