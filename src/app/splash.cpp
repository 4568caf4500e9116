/*
 * Implements the start-up splash: a frameless, always-on-top window centred on the primary screen.
 * A single single-shot timer drives it. The first timeout shows the window, and each later one
 * advances the frame and re-arms the timer. Closing the window stops the timer, so no later
 * timeout can show it again.
 */
#include "app/splash.h"

#include "core/base/version.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace zvq {

Splash::Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    // Without a primary screen, the window keeps its default position.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move((s->geometry().width() - kWidth) / 2, (s->geometry().height() - kHeight) / 2);
    timer_.setParent(this);
    timer_.setObjectName(QStringLiteral("splashTimer"));
    timer_.setSingleShot(true);
    // The first timeout only shows the window, so frame 0, with no squares, is what appears first.
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!isVisible()) {
            show(); // first appearance, frame 0
            timer_.start(kStepMs);
            return;
        }
        advance();
        timer_.start(kStepMs);
    });
    timer_.start(kFirstShowMs);
}

void Splash::closeEvent(QCloseEvent* event) {
    timer_.stop();
    QWidget::closeEvent(event);
}

void Splash::advance() {
    // After frame 7 the count wraps to 0, which clears the row and starts filling it again.
    // repaint() draws at once instead of scheduling a paint.
    frame_ = frame_ == 7 ? 0 : frame_ + 1;
    repaint();
}

void Splash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QColor grey(153, 153, 153);
    p.setPen(grey);
    p.drawRect(0, 0, width() - 1, height() - 1);
    // A second border sits 3 px inside the first; width - 8 puts its right edge at width - 5.
    p.drawRect(3, 3, width() - 8, height() - 8);

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(22);
    font.setWeight(QFont::Light);
    font.setStyleHint(QFont::SansSerif);
    p.setFont(font);
    p.setPen(QColor(102, 102, 102));
    p.drawText(QPoint(72, 45 + p.fontMetrics().ascent()), QStringLiteral("Зольвеко QZ"));
    font.setPixelSize(11);
    p.setFont(font);
    // The version is aligned to the bottom-right of a rectangle that leaves a 12 px right margin
    // and a 10 px bottom margin.
    p.drawText(QRect(0, 0, width() - 12, height() - 10), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("версия ") + programVersion());

    // Squares accumulate: frame k shows k of them, frame 0 none.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(204, 204, 204));
    p.setBrush(grey);
    // Square k is drawn at x = 60 + 23k, so k = 1 lands at 83 and k = 7 at 221.
    for (int k = 1; k <= frame_; ++k)
        p.drawRoundedRect(QRectF(60 + 23 * k, 80, 7, 7), 1.5, 1.5);
}

} // namespace zvq
