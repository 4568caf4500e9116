#include "print/permitprinter.h"

#include "core/output/permitsheets.h"
#include "core/render/renderer.h"

namespace zvq {

PermitPrinter::PermitPrinter() : printer_(QPrinter::HighResolution) {}

PrintOutcome PermitPrinter::printPermit(const QString& printerName, PrintSide side,
                                        const PermitSource& source, Renderer& renderer) {
    if (printer_.printerState() == QPrinter::Active)
        return PrintOutcome::JobOpen;
    printer_.setPrinterName(printerName);
    // An unknown name turns the printer into a PDF writer with no file; nothing is printed.
    if (printer_.outputFormat() != QPrinter::NativeFormat || printer_.printerName() != printerName)
        return PrintOutcome::Failed;

    const PrintJob job = printJob(source.docname, side);
    if (printer_.pageLayout().orientation() != QPageLayout::Portrait)
        printer_.setPageOrientation(QPageLayout::Portrait);
    printer_.setDocName(job.title);
    const QPrinter::DuplexMode previous = printer_.duplex();
    if (job.duplex)
        printer_.setDuplex(QPrinter::DuplexLongSide);
    const bool printed = drawPermitSheets(printer_, job.pages, source, renderer);
    if (job.duplex)
        printer_.setDuplex(previous);
    return printed ? PrintOutcome::Printed : PrintOutcome::Failed;
}

} // namespace zvq
