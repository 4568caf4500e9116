#pragma once

#include "core/base/waitclock.h"

#include <QString>

#include <chrono>
#include <functional>

namespace zvq {

// The program's two folders. Paths use '/' and folder paths end with '/'.
struct Folders {
    QString base;     // documents folder, or the program's folder; no trailing '/'
    QString optspath; // settings folder: base + "/ZVQOpts/"
    QString datapath; // working folder in use for this run
    bool datafallback = false; // the configured working folder was unreachable at start

    QString settingsFile() const { return optspath + QStringLiteral("zolvek.ini"); }
    QString defaultDatapath() const { return base + QStringLiteral("/ZVQData/"); }

    // base from the user's documents folder (created if missing) or the program's folder.
    static Folders fromEnvironment();
};

// Appends '/' unless the path already ends with a separator.
QString withTrailingSlash(const QString& path);

// Asks whether a path names an existing directory. The question runs on a worker so a
// hanging network server cannot freeze the caller: the caller keeps processing events
// and gives up after the limit, counting an unanswered probe as false. An abandoned
// probe finishes on its own and never touches the caller's memory.
using FolderProbe = std::function<bool(const QString&)>;
inline constexpr std::chrono::milliseconds kCheckFolderLimit{8640};
bool checkfolder(const QString& path, const FolderProbe& probe = {},
                 std::chrono::milliseconds limit = kCheckFolderLimit,
                 const WaitClock& clock = WaitClock::system());

// Opens a reachable folder in the desktop's file manager.
void openfolder(const QString& path);

} // namespace zvq
