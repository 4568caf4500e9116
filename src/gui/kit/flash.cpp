#include "gui/kit/flash.h"

#include <QPainter>
#include <QTimer>

namespace zvq {

Flash::Flash(QWidget* target) : QWidget(target) {
    setObjectName(QStringLiteral("flash"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It fills every pixel: what lies beneath need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(target->rect());
}

Flash* Flash::over(QWidget* target, std::chrono::milliseconds duration) {
    // A second command during a flash keeps one cover and restarts its time.
    Flash* f = target->findChild<Flash*>(QString(), Qt::FindDirectChildrenOnly);
    if (f)
        delete f;
    f = new Flash(target);
    f->show();
    f->raise();
    f->repaint();
    QTimer::singleShot(duration, f, &QObject::deleteLater);
    return f;
}

void Flash::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(221, 221, 221));
}

} // namespace zvq
