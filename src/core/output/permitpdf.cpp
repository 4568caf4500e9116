#include "core/output/permitpdf.h"

#include "core/base/savefile.h"
#include "core/output/permitsheets.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace zvq {
namespace {

const std::vector<int> kBothSides = {1, 2};

// The document is made in memory and written in one go, so a failed write leaves the old
// file as it was.
template <typename Draw> bool savePdf(const QString& path, const QString& title, Draw draw) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        // A PDF page has no unprintable border: the whole A4 sheet is the page.
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Зольвеко QZ"));
        if (!draw(pdf))
            return false;
    }
    return saveFileAtomically(path, buffer.data());
}

} // namespace

bool savePermitPdf(const QString& path, const PermitSource& source, Renderer& renderer) {
    return savePdf(path, source.docname, [&](QPdfWriter& pdf) {
        return drawPermitSheets(pdf, kBothSides, source, renderer);
    });
}

bool saveElementsPdf(const QString& path, std::span<const BlankRecord> elements,
                     const QString& title) {
    return savePdf(path, title,
                   [&](QPdfWriter& pdf) { return drawElementSheets(pdf, kBothSides, elements); });
}

} // namespace zvq
