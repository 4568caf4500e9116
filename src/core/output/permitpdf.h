#pragma once

#include "core/blanks/blankrecord.h"

#include <QString>

#include <span>

namespace zvq {

class Renderer;
struct PermitSource;

// Both sides of the permit as a two-page A4 PDF, drawn exactly as a printed permit is
// (rectangles and text, fonts embedded), titled with the permit's document name. The file
// is replaced whole or not at all; false when it could not be written.
bool savePermitPdf(const QString& path, const PermitSource& source, Renderer& renderer);

// The same for elements already laid out, titled `title`.
bool saveElementsPdf(const QString& path, std::span<const BlankRecord> elements,
                     const QString& title);

} // namespace zvq
