#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace zvq::test {

// Types text the way a keyboard does, one key press and release per character, including
// characters QTest has no key for (Cyrillic, "№").
void typeText(QWidget* widget, const QString& text);

// A double click as the platform delivers it: press, release, double-click press, release
// (QTest::mouseDClick sends the third event only).
inline void doubleClick(QWidget* w, QPoint pos) {
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

// Shows a top-level window and makes it the active one.
inline void showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w);
}

// Runs `action` once the (modal) window is on screen: for dialogs whose exec() a test
// calls and must then drive from inside.
template <typename F> void whenShown(QWidget* w, F action) {
    auto* timer = new QTimer(w);
    QObject::connect(timer, &QTimer::timeout, w, [w, timer, action] {
        if (!w->isVisible())
            return;
        timer->deleteLater();
        timer->stop();
        QApplication::setActiveWindow(w);
        action();
    });
    timer->start(5);
}

// Runs `step` on the modal window that is about to open (a dialog's, a message box's or a
// popup menu's exec()), as soon as it is the active modal window: looked for at every turn of the event
// loops, so it waits as long as a slow machine needs and never on the clock.
void whenModal(std::function<void(QWidget*)> step);
inline void whenModal(std::function<void()> step) {
    whenModal([step = std::move(step)](QWidget*) { step(); });
}
// The same for a window of type T, which the test expects to be the one that opens.
template <class T> void whenModal(std::function<void(T*)> step) {
    whenModal([step = std::move(step)](QWidget* w) {
        auto* window = qobject_cast<T*>(w);
        if (!window)
            ADD_FAILURE() << "the modal window is a " << w->metaObject()->className();
        else
            step(window);
    });
}

} // namespace zvq::test
