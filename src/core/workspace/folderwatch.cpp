/*
 * Polls a path on a timer and asks each time on a detached thread, stopping once the path answers
 * as a directory. The answer is queued to the application object's thread, and a QPointer guard
 * drops it if the watch was destroyed meanwhile. asking_ keeps at most one question outstanding.
 */
#include "core/workspace/folderwatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <thread>

namespace zvq {

FolderWatch::FolderWatch(const QString& path, FolderProbe probe, std::chrono::milliseconds interval,
                         QObject* parent)
    : QObject(parent), path_(path), probe_(std::move(probe)) {
    if (!probe_)
        probe_ = [](const QString& p) { return QFileInfo(p).isDir(); };
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &FolderWatch::ask);
    timer_.start();
}

void FolderWatch::ask() {
    if (asking_)
        return; // the last question has not been answered yet: a hanging server
    asking_ = true;
    // The thread gets its own copies of probe and path, so it never reads members of a watch that
    // may be gone.
    std::thread([guard = QPointer<FolderWatch>(this), probe = probe_, path = path_] {
        const bool reachable = probe(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, reachable] {
                if (guard)
                    guard->answered(reachable);
            },
            Qt::QueuedConnection);
    }).detach();
}

void FolderWatch::answered(bool reachable) {
    // A false answer only clears the flag, so the next timer tick asks again.
    asking_ = false;
    if (!reachable)
        return;
    timer_.stop();
    emit returned();
}

} // namespace zvq
