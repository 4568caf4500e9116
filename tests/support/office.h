#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zvq::test {

// The office suite and the PDF tools the document tests read our files back with.
// Empty when they are installed; otherwise why a test has to be skipped.
QString missingOfficeTools();

// Converts the files with LibreOffice in headless mode into `outDir`, in one run with a
// profile of its own: `target` as soffice's --convert-to takes it ("pdf", "csv:..."). The
// run is given at most three minutes. Empty on success, otherwise what went wrong.
QString convertWithOffice(const QStringList& files, const QString& target, const QString& outDir);

// The CSV filter options: comma, double quotes, UTF-8, from line 1.
inline const QString kCsvTarget = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1");

// The rows of a CSV text (commas, double-quoted fields with doubled quotes inside).
std::vector<QStringList> parseCsv(const QString& text);

} // namespace zvq::test
