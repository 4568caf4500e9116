#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace zvq {

// What a print command prints: side 1 the front (`b1`), 2 the back (`b2`), 3 the whole
// permit as one two-sided job (`b3`).
enum class PrintSide { Front = 1, Back = 2, Both = 3 };

// "front", "back", "both" and back, for the command line.
QString printSideName(PrintSide side);
std::optional<PrintSide> printSideNamed(QStringView name);

// " Лицевая сторона", " Обратная сторона", or empty for the whole permit.
QString printSideText(PrintSide side);

// What the permit tab's status says of a job the print system took: "Отправлено на
// принтер <имя>: лицевая сторона" (обратная сторона, обе стороны).
QString printSentText(const QString& printer, PrintSide side);

// What the user is told of a job the print system did not take, `reason` saying why.
QString printRefusedText(const QString& printer, const QString& reason);

// One job of one print command: its title, the side each page shows, in order, and
// whether the pages go on both sides of a sheet (long-edge).
struct PrintJob {
    QString title;
    std::vector<int> pages; // 1 front, 2 back
    bool duplex = false;
};

// The job for `side` of the document `docname`, titled with the file part of the name,
// " -", the side text and " [Зольвеко QZ]".
PrintJob printJob(const QString& docname, PrintSide side);

} // namespace zvq
