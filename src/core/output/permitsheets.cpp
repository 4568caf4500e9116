#include "core/output/permitsheets.h"

#include "core/output/pagescale.h"
#include "core/render/renderer.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace zvq {

bool drawPermitSheets(QPagedPaintDevice& device, const std::vector<int>& sides,
                      const PermitSource& source, Renderer& renderer) {
    if (!source.blank)
        return false;
    renderer.layout(*source.blank, source.permit, source.fill, source.pristine);
    return drawElementSheets(device, sides, renderer.workingCopy(),
                             source.fill.fitPrintable ? PrintArea::Printable : PrintArea::Sheet);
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
