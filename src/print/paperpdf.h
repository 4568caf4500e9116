#pragma once

#include "core/base/savefile.h"

#include <QString>

namespace zvq {

class Renderer;
struct PermitSource;

// Both sides of the permit as a two-page A4 PDF, the paper document: drawn exactly as a
// printed permit is (rectangles and text, fonts embedded) and in the ink a black-and-white
// printer gets from this program, every colour turned to its grey, so the blue of the
// values on screen comes out near black as on paper. Titled with the permit's document
// name; the file is replaced whole or not at all; the result says why when it was not.
SaveResult savePaperPdf(const QString& path, const PermitSource& source, Renderer& renderer);

} // namespace zvq
