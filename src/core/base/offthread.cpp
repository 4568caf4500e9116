#include "core/base/offthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

namespace zvq {
namespace {

// Blocking steps get threads of their own: on the shared pool a step waiting seconds for
// a file would hold back the work that keeps the program busy with the processor.
QThreadPool& blockingPool() {
    static QThreadPool pool;
    return pool;
}

} // namespace

void runOffThread(const std::function<void()>& step) {
    waitPainting(QtConcurrent::run(&blockingPool(), step));
}

void waitPainting(QFuture<void> done) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        done.waitForFinished();
        return;
    }
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(done);
    if (!done.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    done.waitForFinished();
}

} // namespace zvq
