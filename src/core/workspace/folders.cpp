/*
 * Works out the program's base and settings folders from the environment, and answers whether a
 * path is a reachable directory without blocking the caller. checkfolder hands the question to a
 * detached thread and polls a shared pair of flags, processing events between polls, until an
 * answer arrives or the limit passes. openfolder asks checkfolder first and only then hands the
 * folder to the desktop.
 */
#include "core/workspace/folders.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <atomic>
#include <memory>
#include <thread>

namespace zvq {

QString withTrailingSlash(const QString& path) {
    return path.endsWith(u'/') || path.endsWith(u'\\') ? path : path + u'/';
}

Folders Folders::fromEnvironment() {
    Folders f;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also returns true for a folder that already exists. An empty or uncreatable documents
    // location falls back to the program's folder.
    if (!docs.isEmpty() && QDir().mkpath(docs))
        f.base = QDir::cleanPath(docs);
    else
        f.base = QDir::cleanPath(QCoreApplication::applicationDirPath());
    f.optspath = f.base + QStringLiteral("/ZVQOpts/");
    return f;
}

namespace {

bool isDirectory(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Shared by the caller and the probe; whichever ends last frees it.
struct ProbeState {
    std::atomic<bool> done{false};
    std::atomic<bool> result{false};
};

} // namespace

bool checkfolder(const QString& path, const FolderProbe& probe, std::chrono::milliseconds limit,
                 const WaitClock& clock) {
    // The thread holds its own shared_ptr copy, so the state outlives this call when it returns on
    // timeout.
    auto state = std::make_shared<ProbeState>();
    FolderProbe ask = probe ? probe : FolderProbe(isDirectory);
    std::thread([state, ask, path] {
        state->result = ask(path);
        state->done = true;
    }).detach();

    const std::chrono::milliseconds start = clock.now();
    // done is read before the clock, so an answer that is already in never waits for another poll.
    while (!state->done && clock.now() - start <= limit) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Skips the sleep when the answer arrived during event processing.
        if (!state->done)
            clock.sleep(std::chrono::milliseconds(2));
    }
    // result is stored before done, and both are sequentially consistent atomics, so done being
    // true means result is visible here. A probe that answers after the limit still counts as
    // false.
    return state->done && state->result;
}

void openfolder(const QString& path) {
    if (checkfolder(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace zvq
