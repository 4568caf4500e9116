/*
 * Names, saves and opens the files of the two exports and words what the user is told about each.
 * saveAndOpen writes the bytes atomically and only then calls the opener; openWithDesktop first
 * asks xdg-mime for the type's default application and opens through QDesktopServices unless that
 * query answers there is none. exportMessage turns the resulting ExportOutcome into text, caption
 * and tone, and newExportPath picks a name no existing file has.
 */
#include "core/output/exportfile.h"

#include "core/base/savefile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace zvq {
namespace {

const QString kExportPrefix = QStringLiteral("Экспорт из Зольвеко");

QString extension(ExportKind kind) {
    return kind == ExportKind::wordDocument ? QStringLiteral(".docx") : QStringLiteral(".xlsx");
}

// True only when the desktop's own tool answers that no application is the default for the
// MIME type. The opening itself cannot tell: the desktop's opener starts whether or not an
// application exists. A missing or hanging tool leaves the answer to the opening.
bool desktopNamesNoApplication(const QString& mimeType) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return false;
    QProcess p;
    // Only standard output is read; the tool's error messages are discarded.
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(tool, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A tool still running after five seconds is killed and waited for, so no process is left
    // behind, and the opening decides.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // A normal exit with empty output is the tool saying there is no default; a failure or crash
    // is not taken as that answer.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           p.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool openWithDesktop(const QString& path) {
    const QString type =
        QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    if (desktopNamesNoApplication(type))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ExportMessage exportMessage(ExportKind kind, const ExportOutcome& outcome) {
    const bool word = kind == ExportKind::wordDocument;
    const QString path = QDir::toNativeSeparators(outcome.path);
    using Tone = ExportMessage::Tone;
    switch (outcome.status) {
    case ExportOutcome::Status::opened:
        return {(word ? QStringLiteral("Документ сохранён: %1") : QStringLiteral("Книга сохранена: %1"))
                    .arg(path),
                QStringLiteral("Сообщение"), Tone::information};
    case ExportOutcome::Status::notOpened:
        return {(word ? QStringLiteral("Не удалось открыть документ: нет программы для файлов "
                                       ".docx.\nДокумент сохранён: %1")
                      : QStringLiteral("Не удалось открыть книгу: нет программы для файлов "
                                       ".xlsx.\nКнига сохранена: %1"))
                    .arg(path),
                QStringLiteral("Сообщение"), Tone::warning};
    case ExportOutcome::Status::notSaved:
        return {(word ? QStringLiteral("Не удалось сохранить документ %1")
                      : QStringLiteral("Не удалось сохранить книгу %1"))
                    .arg(path),
                QStringLiteral("Ошибка"), Tone::error};
    case ExportOutcome::Status::nothing:
        break;
    }
    // Status nothing ends here with an empty message: there is nothing to tell.
    return {};
}

QString newExportPath(ExportKind kind, const QString& folder, const QDateTime& now) {
    const QString ext = extension(kind);
    const QString what = kind == ExportKind::wordDocument ? QStringLiteral("для печати")
                                                          : QStringLiteral("журнала нарядов");
    const QString stem = folder + kExportPrefix + u' ' + what + QStringLiteral(" от ") +
                         now.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" в ") +
                         now.toString(QStringLiteral("hh-mm-ss"));
    QString path = stem + ext;
    // Numbers are tried from 2 up until a name is free: with "stem.docx" and "stem (2).docx"
    // present, the result is "stem (3).docx".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral(" (%1)").arg(n) + ext;
    return path;
}

ExportOutcome saveAndOpen(const QString& path, const std::optional<QByteArray>& document,
                          const DocumentOpener& opener) {
    using Status = ExportOutcome::Status;
    if (!document || !saveFileAtomically(path, *document))
        return {Status::notSaved, path};
    // The opener runs only once the file is wholly saved, so a refused opening still reports a
    // path that exists.
    return {opener(path) ? Status::opened : Status::notOpened, path};
}

} // namespace zvq
