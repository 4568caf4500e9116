#include "print/paperpdf.h"

#include "core/base/savefile.h"
#include "core/output/permitsheets.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <cerrno>

namespace zvq {
namespace {

// Far beyond two pages of vector drawing with their fonts.
constexpr qint64 kMaxPdfBytes = 256 << 20;

} // namespace

SaveResult savePaperPdf(const QString& path, const PermitSource& source, Renderer& renderer) {
    // Qt turns colours to grey for a printer, not for a plain PDF writer: the document is
    // a printer's PDF output, written aside and then put in place in one go, so a failed
    // write leaves the old file as it was.
    const QTemporaryDir aside;
    if (!aside.isValid())
        return SaveResult(errno ? errno : EIO, path);
    const QString draft = aside.filePath(QStringLiteral("permit.pdf"));
    {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(draft);
        pdf.setResolution(600);
        pdf.setColorMode(QPrinter::GrayScale);
        // A PDF page has no unprintable border: the whole A4 sheet is the page.
        pdf.setFullPage(true);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        pdf.setDocName(source.docname);
        pdf.setCreator(QStringLiteral("Зольвеко QZ"));
        if (!drawPermitSheets(pdf, {1, 2}, source, renderer))
            return SaveResult(EIO, path);
    }
    const FileBytes written = readFileBounded(draft, kMaxPdfBytes);
    if (!written.ok || written.truncated)
        return SaveResult(EIO, path);
    return saveFileAtomically(path, written.data);
}

} // namespace zvq
