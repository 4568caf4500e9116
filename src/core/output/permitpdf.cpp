#include "core/output/permitpdf.h"

#include "core/base/savefile.h"
#include "core/output/permitsheets.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cerrno>

namespace zvq {

SaveResult saveElementsPdf(const QString& path, std::span<const BlankRecord> elements,
                     const QString& title) {
    // The document is made in memory and written in one go, so a failed write leaves the
    // old file as it was.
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
        if (!drawElementSheets(pdf, {1, 2}, elements))
            return SaveResult(EIO, path);
    }
    return saveFileAtomically(path, buffer.data());
}

} // namespace zvq
