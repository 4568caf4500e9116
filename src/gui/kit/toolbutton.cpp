/*
 * Creates a flat, auto-raised tool button with a tooltip, an optional fixed size and an optional
 * themed icon.
 */
#include "gui/kit/toolbutton.h"

#include <QIcon>
#include <QToolButton>

namespace zvq {

QToolButton* toolButton(QWidget* parent, const char* objectName, const QString& hint,
                        const QString& icon, QSize size) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoRaise(true);
    b->setToolTip(hint);
    // An empty size such as QSize(0, 0) leaves the button free to size itself.
    if (!size.isEmpty())
        b->setFixedSize(size);
    if (!icon.isEmpty()) {
        b->setIconSize(QSize(24, 24));
        QIcon i = QIcon::fromTheme(icon);
        if (i.isNull())
            i = QIcon::fromTheme(icon + QStringLiteral("-symbolic"));
        b->setIcon(i);
    }
    return b;
}

} // namespace zvq
