#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace zvq {

// Hands a saved file to the desktop's default application for its type; false when no
// application takes it. The program uses openWithDesktop; tests install a recorder.
using DocumentOpener = std::function<bool(const QString& path)>;

// Asks the desktop which application opens the file's type and starts it on the file;
// false when the desktop names none or cannot start it.
bool openWithDesktop(const QString& path);

// The two exports: the permit as a Word document, the journal as an Excel workbook.
enum class ExportKind { wordDocument, journalWorkbook };

// What an export came to.
struct ExportOutcome {
    enum class Status {
        nothing,   // nothing to export: no file was touched
        opened,    // saved and handed to the default application
        notOpened, // saved, but no application opens files of its type
        notSaved,  // the file could not be written
    };
    Status status = Status::nothing;
    QString path; // the file saved, or the one that could not be written
};

// What the window tells the user about an outcome; no text: nothing to tell. A file saved
// is always named, so the user knows where to find it again.
struct ExportMessage {
    enum class Tone { information, warning, error };
    QString text;
    QString caption;
    Tone tone = Tone::information;
};
ExportMessage exportMessage(ExportKind kind, const ExportOutcome& outcome);

// The file an export of this kind writes now, in `folder` (ending with '/'):
// "Экспорт из Зольвеко для печати от 05.03.2024 в 14-07-09.docx" for the permit,
// "Экспорт из Зольвеко журнала нарядов от 05.03.2024 в 14-07-09.xlsx" for the journal.
// Earlier exports stay; should a file of that name exist already (two exports within a
// second), the name gets " (2)", " (3)" and so on before the extension.
QString newExportPath(ExportKind kind, const QString& folder, const QDateTime& now);

// Saves the document atomically (an older file of that name stays whole unless the new one
// is complete) and opens it. No document: it could not be made, nothing is written.
ExportOutcome saveAndOpen(const QString& path, const std::optional<QByteArray>& document,
                          const DocumentOpener& opener);

} // namespace zvq
