#include "output/permitsheets.h"

#include "output/pagescale.h"
#include "render/renderer.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace zvq {
namespace {

template <typename DrawSide>
bool drawSheets(QPagedPaintDevice& device, const std::vector<int>& sides, DrawSide drawSide) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const PrintScale scale = pageScale(device.pageLayout(), device.logicalDpiX());
    bool ok = true;
    for (std::size_t i = 0; i < sides.size() && ok; ++i) {
        if (i > 0)
            ok = device.newPage();
        if (ok)
            drawSide(painter, scale, sides[i]);
    }
    // Ending the painter hands the document to the device (the print system, a buffer).
    return painter.end() && ok;
}

} // namespace

bool drawPermitSheets(QPagedPaintDevice& device, const std::vector<int>& sides,
                      const PermitSource& source, Renderer& renderer) {
    if (!source.blank)
        return false;
    bool rendered = false;
    return drawSheets(device, sides, [&](QPainter& painter, const PrintScale& scale, int side) {
        // The first page renders the permit as it is now, drawing its side onto the sheet
        // as it goes; a further page draws its side of the same working copy.
        if (rendered) {
            drawprintpage(painter, renderer.workingCopy(), scale, side);
            return;
        }
        const PrintTarget target{&painter, scale, side};
        renderer.dorender(*source.blank, source.permit, source.settings, source.pristine, &target);
        rendered = true;
    });
}

bool drawElementSheets(QPagedPaintDevice& device, const std::vector<int>& sides,
                       std::span<const TBlankRecord> elements) {
    return drawSheets(device, sides, [&](QPainter& painter, const PrintScale& scale, int side) {
        drawprintpage(painter, elements, scale, side);
    });
}

} // namespace zvq
