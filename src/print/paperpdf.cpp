#include "print/paperpdf.h"

#include "core/base/savefile.h"
#include "core/output/permitsheets.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

namespace zvq {

bool savePaperPdf(const QString& path, const PermitSource& source, Renderer& renderer) {
    // Qt turns colours to grey for a printer, not for a plain PDF writer: the document is
    // a printer's PDF output, written aside and then put in place in one go, so a failed
    // write leaves the old file as it was.
    const QTemporaryDir aside;
    if (!aside.isValid())
        return false;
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
            return false;
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly))
        return false;
    return bool(saveFileAtomically(path, written.readAll()));
}

} // namespace zvq
