#pragma once

#include "core/output/pagescale.h"
#include "core/workspace/settings.h"
#include "core/blanks/blankrecord.h"
#include "core/permit/permit.h"

#include <QString>

#include <span>
#include <vector>

class QPagedPaintDevice;

namespace zvq {

class Renderer;

// A permit as the print command and the PDF take it: laid onto the blank in use with the
// options in force (the banner among them), under its document name.
struct PermitSource {
    const RenderTable* blank = nullptr;
    Permit permit;
    FillOptions fill;
    bool pristine = false;
    QString docname;
};

// Puts sheets onto a paged device (a printer or a PDF), one page per entry of `sides`
// (1 front, 2 back), scaled from the device's physical sheet (see pageScale); when the
// options say "Вписывать в область печати" and a side at that scale would put ink outside
// the device's printable area, all of them go into the printable area. The permit
// is laid out anew, so the sheets show it as it is now, whatever the preview still shows;
// the renderer's page surfaces are left as they were. Returns false when the device could
// not be painted on or did not take every page.
bool drawPermitSheets(QPagedPaintDevice& device, const std::vector<int>& sides,
                      const PermitSource& source, Renderer& renderer);

// The area the sheets of `sides` are scaled to with fitting asked for: the whole sheet when
// at its true scale every side's ink lies within the printable area of `layout`, else the
// printable area.
PrintArea fittedPrintArea(const QPageLayout& layout, int resolution,
                          std::span<const BlankRecord> elements, const std::vector<int>& sides);

// The same for elements already laid out (a blank's own elements, say).
bool drawElementSheets(QPagedPaintDevice& device, const std::vector<int>& sides,
                       std::span<const BlankRecord> elements, PrintArea area = PrintArea::Sheet);

} // namespace zvq
