#pragma once

#include "workspace/folders.h"
#include "workspace/settings.h"

namespace zvq {

// The settings and the working folder as the program would start with them, for the
// command-line tool: no window, no waiting on a folder and no warning; an unreachable
// working folder gives the default one.
struct Workspace {
    Settings settings;
    Folders folders;

    // The blank in use: the named blank when its file exists, else the standard blank's
    // file, else the copy built into the program (empty when there is none).
    QString blankFile() const;
};

// `settingsFile` empty: the program's own settings file.
Workspace loadWorkspace(const QString& settingsFile = {});

} // namespace zvq
