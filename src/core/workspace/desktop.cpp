/*
 * Registers permit files with the user's XDG desktop. It copies the built-in MIME package and
 * writes a desktop entry whose Exec line is made by desktopExec. It then runs the desktop's
 * database and default-application tools where they are installed. isassociated recomputes that
 * same Exec line and compares it with the user's entry, or with the unquoted form in the package's
 * system entry. A mismatch, for example after the program moves, reports the program as not
 * associated.
 */
#include "core/workspace/desktop.h"

#include "core/base/savefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace zvq {
namespace {

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString entryPath() { return dataHome() + QStringLiteral("/applications/") + kDesktopEntryName; }

// Takes the first line that starts with "Exec=", trimmed. With no such line it gives an empty
// string, which never equals desktopExec's output, since that always starts with a quote.
QString execLine(const QString& text) {
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5).trimmed();
    return {};
}

// Runs a desktop tool if it is installed; a missing or hanging tool only costs a moment.
void runTool(const QString& name, const QStringList& args) {
    // A tool that is not found is skipped. Otherwise it may run for up to 5000 ms before it is
    // killed. Its output is discarded, and its error output goes to this process's stderr.
    const QString exe = QStandardPaths::findExecutable(name);
    if (exe.isEmpty())
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(exe, args);
    if (!p.waitForFinished(5000))
        p.kill();
}

} // namespace

// Example: /opt/a b/x gives "/opt/a b/x" %f. A `$` in the path is escaped once by the loop, and
// the escape is then doubled, so the file holds two backslashes before it.
QString desktopExec(const QString& program) {
    // Inside a quoted argument the desktop entry format reserves ", `, $ and \;
    // the key's own string escaping then doubles every backslash.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // This doubling is applied after the quoting escapes, so the backslashes that the loop added
    // are doubled as well.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + QStringLiteral("\" %f");
}

bool isassociated(const QString& program) {
    const auto opensWith = [&](const QString& path, const QString& exec) {
        const FileBytes f = readFileBounded(path, 64 * 1024);
        return f.ok && execLine(QString::fromUtf8(f.data)) == exec;
    };
    // The user's entry must match the exact quoted Exec line this program would write now.
    if (opensWith(entryPath(), desktopExec(program)))
        return true;
    // Installed from the package, the system's own entry already opens permit files here.
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // The system entry is compared with the program path unquoted, followed by " %f".
    return std::any_of(dirs.begin(), dirs.end(), [&](const QString& dir) {
        return opensWith(dir + QStringLiteral("/zolvek.desktop"), program + QStringLiteral(" %f"));
    });
}

void registerfiletypes(const QString& program) {
    const QString data = dataHome();
    // Without a writable data location, nothing is written and no tool runs.
    if (data.isEmpty())
        return;
    QDir().mkpath(data + QStringLiteral("/mime/packages"));
    QDir().mkpath(data + QStringLiteral("/applications"));

    QFile mime(kMimePackageResource);
    // The MIME package is copied only when the built-in resource opens. The desktop entry is
    // written either way.
    if (mime.open(QIODevice::ReadOnly))
        saveFileAtomically(data + QStringLiteral("/mime/packages/zolvek-zvqp.xml"), mime.readAll());

    const QString entry = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Зольвеко QZ\n"
        "Comment=Документ Зольвеко QZ\n"
        "Exec=%1\n"
        "Icon=x-office-document\n"
        "MimeType=%2;\n"
        "Terminal=false\n"
        "NoDisplay=true\n").arg(desktopExec(program), kPermitMimeType);
    // The entry is saved as UTF-8 and replaces any earlier entry of the same name.
    saveFileAtomically(entryPath(), entry.toUtf8());

    // The MIME database is rebuilt from the package just written. The desktop database then picks
    // up the entry, and xdg-mime makes that entry the default for the permit type.
    runTool(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    runTool(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
    runTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), kDesktopEntryName, kPermitMimeType});
}

} // namespace zvq
