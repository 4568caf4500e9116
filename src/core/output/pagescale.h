#pragma once

#include "core/render/pagedraw.h"

#include <QPageLayout>
#include <QPoint>
#include <QSize>

namespace zvq {

// How the 777 x 1095 units of a page cover a whole physical sheet: sx and sy are the
// sheet's width and height in device pixels over 777 and 1095, each on its own, so a
// sheet of other proportions stretches the permit in x and y. The painter's origin is the
// top-left corner of the printable area, which lies `printableOffset` device pixels into
// the sheet; ox and oy are that offset in blank units (rounded half to even), so blank
// coordinates keep referring to the sheet and what lies outside the printable area is cut.
PrintScale pageScale(QSize sheet, QPoint printableOffset);

// What the 777 x 1095 units of a page cover on a printed sheet: the whole sheet, or only
// its printable area, for printers that cut off more of the sheet's edges than the blank
// leaves free.
enum class PrintArea { Sheet, Printable };

// The same for a device's page layout at its resolution in dots per inch. Into the
// printable area, the scale is the printable area's over 777 x 1095 and both offsets are 0.
PrintScale pageScale(const QPageLayout& layout, int resolution, PrintArea area = PrintArea::Sheet);

} // namespace zvq
