#include "core/output/permitsheets.h"

#include "core/output/pagescale.h"
#include "core/render/renderer.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace zvq {
namespace {

// The smallest rectangle holding every pixel of a picture that is not white.
QRect inkBounds(const QImage& page) {
    const QRgb white = qRgb(255, 255, 255);
    int left = page.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        int first = 0;
        while (first < page.width() && row[first] == white)
            ++first;
        if (first == page.width())
            continue;
        int last = page.width() - 1;
        while (row[last] == white)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

bool drawPermitSheets(QPagedPaintDevice& device, const std::vector<int>& sides,
                      const PermitSource& source, Renderer& renderer) {
    if (!source.blank)
        return false;
    renderer.layout(*source.blank, source.permit, source.fill, source.pristine);
    const std::vector<BlankRecord>& elements = renderer.workingCopy();
    const PrintArea area =
        source.fill.fitPrintable
            ? fittedPrintArea(device.pageLayout(), device.logicalDpiX(), elements, sides)
            : PrintArea::Sheet;
    return drawElementSheets(device, sides, elements, area);
}

PrintArea fittedPrintArea(const QPageLayout& layout, int resolution,
                          std::span<const BlankRecord> elements, const std::vector<int>& sides) {
    const PrintScale scale = pageScale(layout, resolution, PrintArea::Sheet);
    const QSizeF printable = layout.paintRectPixels(resolution).size();
    // Where the ink lies is read from the side drawn at one pixel a unit: a letter's ink is
    // not its box, and a white box with no text leaves none.
    QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
    for (const int side : sides) {
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            drawprintpage(painter, elements, PrintScale{}, side);
        }
        const QRect ink = inkBounds(page);
        if (ink.isEmpty())
            continue;
        // The painter's origin is the printable area's corner, ox and oy units into the sheet.
        const QRectF onDevice(QPointF(scale.sx * (ink.left() - scale.ox), scale.sy * (ink.top() - scale.oy)),
                              QPointF(scale.sx * (ink.right() + 1 - scale.ox),
                                      scale.sy * (ink.bottom() + 1 - scale.oy)));
        if (onDevice.left() < 0 || onDevice.top() < 0 || onDevice.right() > printable.width() ||
            onDevice.bottom() > printable.height())
            return PrintArea::Printable;
    }
    return PrintArea::Sheet;
}

bool drawElementSheets(QPagedPaintDevice& device, const std::vector<int>& sides,
                       std::span<const BlankRecord> elements, PrintArea area) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const PrintScale scale = pageScale(device.pageLayout(), device.logicalDpiX(), area);
    bool ok = true;
    for (std::size_t i = 0; i < sides.size() && ok; ++i) {
        if (i > 0)
            ok = device.newPage();
        if (ok)
            drawprintpage(painter, elements, scale, sides[i]);
    }
    // Ending the painter hands the document over (to the print system, to a buffer).
    return painter.end() && ok;
}

} // namespace zvq
