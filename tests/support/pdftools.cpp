/*
 * Reads PDFs back through the poppler command-line tools: the text, some info fields, the font
 * list, and pages drawn as images, plus a search for the box that dark pixels fill. Every tool
 * goes through one runner that gives empty output on a timeout or a non-zero exit, so callers see
 * empty text, default PdfInfo fields, no fonts or a null image rather than an error.
 */
#include "support/pdftools.h"

#include <QProcess>
#include <QRegularExpression>

namespace zvq::test {
namespace {

// The program is found by name on PATH; after 60 seconds it is killed and reaped.
QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

} // namespace

QString pdfText(const QString& path) {
    // The output file "-" sends the text to standard output.
    return QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
}

PdfInfo pdfInfo(const QString& path) {
    PdfInfo info;
    const QString text = QString::fromUtf8(runTool(
        QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path}));
    // Each line reads "Key: value"; the key ends at the first colon, so a value holding colons
    // stays whole. Other keys are ignored.
    for (const QString& line : text.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QStringLiteral("Pages")) {
            info.pages = value.toInt();
        } else if (key == QStringLiteral("Title")) {
            info.title = value;
        } else if (key == QStringLiteral("Page size")) {
            // "612 x 792 pts" gives QSizeF(612, 792); a line that does not match leaves pageSize
            // as it was.
            static const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
            const QRegularExpressionMatch m = size.match(value);
            if (m.hasMatch())
                info.pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
    }
    return info;
}

std::vector<PdfFont> pdfFonts(const QString& path) {
    std::vector<PdfFont> fonts;
    const QStringList lines =
        QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {path})).split(u'\n');
    // name, type (may hold blanks), encoding, then emb sub uni and the object's id.
    static const QRegularExpression row(
        QStringLiteral("^(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    // Header and separator lines do not match and are skipped; the name is the first word, and
    // embedded is the first of the three yes/no columns.
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            fonts.push_back({m.captured(1), m.captured(2) == QStringLiteral("yes")});
    }
    return fonts;
}

namespace {

// -f and -l name the same page and -singlefile drops the page number from the name; with no output
// name the PNG goes to standard output and is decoded here.
QImage rasterise(const QString& path, int page, const QStringList& scaling) {
    const QString n = QString::number(page);
    return QImage::fromData(runTool(QStringLiteral("pdftoppm"),
                                    QStringList{QStringLiteral("-png")} + scaling +
                                        QStringList{QStringLiteral("-f"), n, QStringLiteral("-l"),
                                                    n, QStringLiteral("-singlefile"), path}),
                            "PNG");
}

} // namespace

QImage pdfPage(const QString& path, int page, int dpi) {
    return rasterise(path, page, {QStringLiteral("-r"), QString::number(dpi)});
}

// Both sides are given, so the image has exactly this size even when the page has another aspect
// ratio.
QImage pdfPage(const QString& path, int page, QSize size) {
    return rasterise(path, page,
                     {QStringLiteral("-scale-to-x"), QString::number(size.width()),
                      QStringLiteral("-scale-to-y"), QString::number(size.height())});
}

// The union of every pixel with a gray level below 128; dark pixels at (2,3) and (5,1) give
// QRect(2,1,4,3). With no dark pixel, or a null image, the rect stays null.
QRect darkInk(const QImage& page) {
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace zvq::test
