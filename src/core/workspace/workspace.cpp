/*
 * Builds the settings and folders a run starts from, and picks which blank file is in use.
 */
#include "core/workspace/workspace.h"

#include "core/blanks/standardblank.h"

#include <QFileInfo>

namespace zvq {

QString Workspace::journalFolder() const {
    // While the configured folder is away, the journal stays with it, given a trailing slash, and
    // not in the default folder.
    return unreachable.isEmpty() ? folders.datapath : withTrailingSlash(unreachable);
}

Workspace resolveWorkspace(const WorkspaceRequest& request) {
    Workspace w;
    w.folders = Folders::fromEnvironment();
    // Empty request fields fall back to the program's own settings file and to the design size as
    // the screen.
    loadini(request.settingsFile.isEmpty() ? w.folders.settingsFile() : request.settingsFile,
            w.settings, request.screen.isEmpty() ? Settings::kDesignSize : request.screen,
            request.adminSettingsFile);
    const QString configured = w.settings.datapath;
    // An empty configured path skips the probe. unreachable then stays empty and datafallback
    // false, so the default folder is used without being reported as a fallback.
    if (!configured.isEmpty() && checkfolder(configured, request.probe, request.folderLimit)) {
        w.folders.datapath = withTrailingSlash(configured);
    } else {
        w.unreachable = configured;
        w.folders.datafallback = !configured.isEmpty();
        w.folders.datapath = w.folders.defaultDatapath();
    }
    return w;
}

QString blankFileInUse(const QString& datapath, const QString& blank) {
    // An empty blank name is skipped, and isFile rejects a directory of that name.
    for (const QString& name : {blank, kStandardBlankName}) {
        const QString path = datapath + name + kBlankExtension;
        if (!name.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    // The built-in resource path is returned as a file name only when the resource exists.
    return QFileInfo::exists(kStandardBlankResource) ? kStandardBlankResource : QString();
}

} // namespace zvq
