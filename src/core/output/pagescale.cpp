#include "core/output/pagescale.h"

#include <cmath>

namespace zvq {

PrintScale pageScale(QSize sheet, QPoint printableOffset) {
    PrintScale s;
    s.sx = double(sheet.width()) / kPageWidth;
    s.sy = double(sheet.height()) / kPageHeight;
    // An empty sheet has no scale to divide by: nothing lands on it anyway.
    if (s.sx > 0)
        s.ox = int(std::nearbyint(printableOffset.x() / s.sx));
    if (s.sy > 0)
        s.oy = int(std::nearbyint(printableOffset.y() / s.sy));
    return s;
}

PrintScale pageScale(const QPageLayout& layout, int resolution, PrintArea area) {
    const QRect sheet = layout.fullRectPixels(resolution);
    const QRect printable = layout.paintRectPixels(resolution);
    if (area == PrintArea::Printable)
        return pageScale(printable.size(), QPoint(0, 0));
    return pageScale(sheet.size(), printable.topLeft() - sheet.topLeft());
}

} // namespace zvq
