#pragma once

#include "core/base/savefile.h"
#include "core/blanks/blankrecord.h"

#include <QString>

#include <span>

namespace zvq {

// Both sides of a blank's elements, already laid out, as a two-page A4 PDF drawn as a
// printer's sheets are (rectangles and text, fonts embedded), titled `title`. The file is
// replaced whole or not at all; the result says why when it was not. (A permit's PDF is
// the paper document: print/paperpdf.h.)
SaveResult saveElementsPdf(const QString& path, std::span<const BlankRecord> elements,
                     const QString& title);

} // namespace zvq
