/*
 * Loads the settings and picks the working folder with no interaction, then finds the blank file
 * by looking in the working folder before the built-in resource.
 */
#include "workspace/workspace.h"

#include "blanks/standardblank.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace zvq {

Workspace loadWorkspace(const QString& settingsFile) {
    Workspace w;
    w.folders = Folders::fromEnvironment();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the settings are sized against Settings::kDesignSize.
    loadini(settingsFile.isEmpty() ? w.folders.settingsFile() : settingsFile, w.settings,
            screen ? screen->geometry().size() : Settings::kDesignSize);
    const QString configured = w.settings.datapath;
    // A configured path is used only if it is an existing directory; otherwise the default is
    // used, while settings.datapath keeps the configured text.
    w.folders.datapath = !configured.isEmpty() && QFileInfo(configured).isDir()
                             ? withTrailingSlash(configured)
                             : w.folders.defaultDatapath();
    return w;
}

QString Workspace::blankFile() const {
    for (const QString& name : {settings.blank, kStandardBlankName}) {
        const QString path = folders.datapath + name + kBlankExtension;
        // An empty name is skipped, so an unset blank falls through to the standard blank's name.
        if (!name.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QFileInfo::exists(kStandardBlankResource) ? kStandardBlankResource : QString();
}

} // namespace zvq
