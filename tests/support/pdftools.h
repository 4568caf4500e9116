#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace zvq::test {

// What poppler's tools read from a PDF file, for tests that look at what was printed or
// saved as a reader would.

// The text of every page (pdftotext), pages separated by form feeds.
QString pdfText(const QString& path);

struct PdfInfo {
    int pages = 0;
    QSizeF pageSize; // of the first page, in points
    QString title;
};
PdfInfo pdfInfo(const QString& path);

struct PdfFont {
    QString name;
    bool embedded = false;
};
std::vector<PdfFont> pdfFonts(const QString& path);

// One page (from 1) as a picture at `dpi` (pdftoppm); null when it cannot be made.
QImage pdfPage(const QString& path, int page, int dpi);
// The same, the page stretched to exactly `size` pixels.
QImage pdfPage(const QString& path, int page, QSize size);

// Where a page picture has ink (anything darker than mid grey); empty for a blank page.
QRect darkInk(const QImage& page);

// The printable area of the test queue's A4 sheet, in points: 18 pt in from each edge.
inline const QRect kQueueReach(18, 18, 577 - 18, 824 - 18);

} // namespace zvq::test
