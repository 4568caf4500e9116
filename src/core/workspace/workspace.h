#pragma once

#include "core/workspace/folders.h"
#include "core/workspace/settings.h"

#include <QSize>

#include <chrono>

namespace zvq {

// What the start of the program or of a command-line run takes from outside.
struct WorkspaceRequest {
    QString settingsFile;     // empty: the program's own settings file
    QString adminSettingsFile = kAdminSettingsFile; // the administrator's defaults
    QSize screen;             // the screen the window bounds are clamped to
    FolderProbe probe;        // tests replace the folder question
    std::chrono::milliseconds folderLimit = kCheckFolderLimit;
};

// The settings and folders a run works with.
struct Workspace {
    Settings settings;
    Folders folders;
    // The configured working folder did not answer within the limit: `folders.datapath` is
    // the default one for this run, while the settings keep the configured path.
    QString unreachable;

    // The journal's folder: the configured working folder even while it is away, since a
    // journal kept in the default folder would hold records the shared one misses.
    QString journalFolder() const;
};

// The blank in use: the named blank's file, else the standard blank's file in the working
// folder, else the copy built into the program (empty when there is none).
QString blankFileInUse(const QString& datapath, const QString& blank);

// The one start-up policy of the window and the command-line tool: read the settings,
// probe the configured working folder (keeping events flowing, at most the limit) and fall
// back to the default folder when it does not answer. Nothing is created or shown here.
Workspace resolveWorkspace(const WorkspaceRequest& request);

} // namespace zvq
