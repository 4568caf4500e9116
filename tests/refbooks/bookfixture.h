#pragma once

#include "workspace/folders.h"
#include "base/cp1251.h"
#include "refbooks/bookfile.h"

#include "support/sandbox.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zvq::test {

// A working folder and a settings folder in a sandbox, with books written as another
// program (or the first run) would write them.
struct BookFolders {
    Sandbox box;
    Folders folders;

    BookFolders() {
        folders.base = box.path();
        folders.datapath = box.path() + QStringLiteral("/ZVQData/");
        folders.optspath = box.path() + QStringLiteral("/ZVQOpts/");
        QDir().mkpath(folders.datapath);
        QDir().mkpath(folders.optspath);
    }

    QString path(int n) const { return bookPath(folders.datapath, n); }

    // The text in UTF-8 with "\n" line ends becomes a cp1251 file with CR LF.
    void writeBook(int n, const char* utf8) const {
        QString text = QString::fromUtf8(utf8);
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        box.write(QStringLiteral("ZVQData/Sprav_") + QString::number(n), cp1251::encode(text));
    }
    void writeBytes(int n, const QByteArray& bytes) const {
        box.write(QStringLiteral("ZVQData/Sprav_") + QString::number(n), bytes);
    }
};

// Types text as keystrokes, Cyrillic included (QTest::keyClicks takes Latin-1 only).
inline void type(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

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

} // namespace zvq::test
