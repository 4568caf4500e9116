#pragma once

#include "core/blanks/blankrecord.h"
#include "core/render/pagedraw.h"

#include <QImage>
#include <QSize>

#include <span>

namespace zvq {

// Pictures of the permit's sides are drawn for print at this resolution.
inline constexpr int kPrintPictureDpi = 300;

// The pixels of a picture covering the 777 x 1095 units of a page at `dpi` (2428 x 3422
// at 300 dpi), and how blank units map onto them.
QSize pictureSize(int dpi);
PrintScale pictureScale(int dpi);

// One side (1 front, 2 back) of the permit as a picture for print: the elements drawn as a
// printer page is drawn, onto a white RGB picture of pictureSize(dpi), its resolution
// stored with it. Only the fineness of the drawing depends on `dpi`: the text is laid out
// as on the page surfaces.
QImage printpicture(std::span<const BlankRecord> elements, int side, int dpi = kPrintPictureDpi);

} // namespace zvq
