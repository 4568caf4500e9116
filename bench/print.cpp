// Printing the whole permit: from the command to the last page handed over, on a printer
// that writes PDF instead of going to the scheduler, so the figure is the program's own
// share of a print job; beside it the PDF the preview's menu saves.
#include "print/paperpdf.h"
#include "core/output/permitsheets.h"
#include "core/output/printjob.h"
#include "permitfixture.h"
#include "core/render/renderer.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

zvq::PermitSource filledSource(const zvq::RenderTable& blank) {
    zvq::PermitSource s;
    s.blank = &blank;
    s.permit = zvq::bench::filledPermit();
    s.fill.dashEmpty = true;
    s.docname = QStringLiteral("Наряд 157");
    return s;
}

// The job as the print command prepares it: a portrait, two-sided job of two pages,
// rendered side by side onto the printer.
void BM_PrintWholePermit(benchmark::State& state) {
    const auto blank = zvq::bench::standardBlank();
    const zvq::PermitSource source = filledSource(*blank);
    QTemporaryDir dir;
    zvq::Renderer renderer;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("job.pdf")));
        printer.setResolution(600);
        printer.setPageOrientation(QPageLayout::Portrait);
        const zvq::PrintJob job = zvq::printJob(source.docname, zvq::PrintSide::Both);
        printer.setDocName(job.title);
        printer.setDuplex(QPrinter::DuplexLongSide);
        if (!zvq::drawPermitSheets(printer, job.pages, source, renderer))
            state.SkipWithError("the printer took no job");
    }
}
BENCHMARK(BM_PrintWholePermit)->Unit(benchmark::kMillisecond);

void BM_SavePermitPdf(benchmark::State& state) {
    const auto blank = zvq::bench::standardBlank();
    const zvq::PermitSource source = filledSource(*blank);
    QTemporaryDir dir;
    zvq::Renderer renderer;
    for (auto _ : state)
        if (!zvq::savePaperPdf(dir.filePath(QStringLiteral("p.pdf")), source, renderer))
            state.SkipWithError("not written");
}
BENCHMARK(BM_SavePermitPdf)->Unit(benchmark::kMillisecond);

} // namespace
