#include "print/permitprinter.h"

#include "core/output/permitsheets.h"
#include "core/render/renderer.h"
#include "print/printqueue.h"

namespace zvq {

PermitPrinter::PermitPrinter() : printer_(QPrinter::HighResolution) {}

PrintResult PermitPrinter::printPermit(const QString& printerName, PrintSide side,
                                       const PermitSource& source, Renderer& renderer) {
    if (printer_.printerState() == QPrinter::Active)
        return {PrintOutcome::JobOpen, {}};
    if (QString refusal = queueRefusal(printerName); !refusal.isEmpty())
        return {PrintOutcome::Failed, refusal};
    printer_.setPrinterName(printerName);
    // An unknown name turns the printer into a PDF writer with no file; nothing is printed.
    if (printer_.outputFormat() != QPrinter::NativeFormat || printer_.printerName() != printerName)
        return {PrintOutcome::Failed, unknownPrinterReason()};

    const PrintJob job = printJob(source.docname, side);
    if (printer_.pageLayout().orientation() != QPageLayout::Portrait)
        printer_.setPageOrientation(QPageLayout::Portrait);
    printer_.setDocName(job.title);
    const QPrinter::DuplexMode previous = printer_.duplex();
    if (job.duplex)
        printer_.setDuplex(QPrinter::DuplexLongSide);
    const bool printed = drawPermitSheets(printer_, job.pages, source, renderer);
    // Read before anything else asks the print system: the queue may have changed its
    // mind between the question and the job.
    const QString refusal =
        printed ? jobRefusal() : QStringLiteral("документ не удалось подготовить к печати");
    if (job.duplex)
        printer_.setDuplex(previous);
    return {refusal.isEmpty() ? PrintOutcome::Printed : PrintOutcome::Failed, refusal};
}

} // namespace zvq
