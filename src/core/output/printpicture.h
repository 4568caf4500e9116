#pragma once

#include "core/blanks/blankrecord.h"

#include <QImage>

#include <span>

namespace zvq {

// Pictures of the permit's sides are drawn for print at this resolution.
inline constexpr int kPrintPictureDpi = 300;

// One side (1 front, 2 back) of the permit as a picture for print: the elements drawn as a
// printer page is drawn, onto a white RGB picture covering the 777 x 1095 units of a page
// at `dpi` (2428 x 3422 pixels at 300 dpi), its resolution stored with it.
QImage printpicture(std::span<const BlankRecord> elements, int side, int dpi = kPrintPictureDpi);

} // namespace zvq
