/*
 * Maps the print sides to command-line names, to user-facing Russian texts and to the print job a
 * command sends. printJob builds the job's title from the document's file part and the side text,
 * and lists the pages as side numbers.
 */
#include "core/output/printjob.h"

#include <algorithm>

namespace zvq {

// Any value other than Front or Back, Both included, yields "both".
QString printSideName(PrintSide side) {
    switch (side) {
    case PrintSide::Front:
        return QStringLiteral("front");
    case PrintSide::Back:
        return QStringLiteral("back");
    case PrintSide::Both:
        break;
    }
    return QStringLiteral("both");
}

// Matching is exact and case-sensitive; any other name gives nullopt.
std::optional<PrintSide> printSideNamed(QStringView name) {
    for (PrintSide s : {PrintSide::Front, PrintSide::Back, PrintSide::Both})
        if (name == printSideName(s))
            return s;
    return std::nullopt;
}

// Both gives an empty text, so the job title then reads "<name> - [Зольвеко QZ]".
QString printSideText(PrintSide side) {
    switch (side) {
    case PrintSide::Front:
        return QStringLiteral(" Лицевая сторона");
    case PrintSide::Back:
        return QStringLiteral(" Обратная сторона");
    case PrintSide::Both:
        break;
    }
    return {};
}

QString printSentText(const QString& printer, PrintSide side) {
    // Anything but Front or Back is reported as both sides.
    const char* sides = side == PrintSide::Front  ? "лицевая сторона"
                        : side == PrintSide::Back ? "обратная сторона"
                                                  : "обе стороны";
    return QStringLiteral("Отправлено на принтер %1: %2").arg(printer, QString::fromUtf8(sides));
}

QString printRefusedText(const QString& printer, const QString& reason) {
    return QStringLiteral("Принтер %1 не принял задание: %2").arg(printer, reason);
}

PrintJob printJob(const QString& docname, PrintSide side) {
    // A document name is a file name, but one taken from a path keeps only its last part.
    const qsizetype slash = std::max(docname.lastIndexOf(u'/'), docname.lastIndexOf(u'\\'));
    PrintJob job;
    job.title = docname.mid(slash + 1) + QStringLiteral(" -") + printSideText(side) +
                QStringLiteral(" [Зольвеко QZ]");
    if (side == PrintSide::Both) {
        job.pages = {1, 2};
        job.duplex = true;
    } else {
        // A single side's number is also its page number: Front 1, Back 2.
        job.pages = {int(side)};
    }
    return job;
}

} // namespace zvq
