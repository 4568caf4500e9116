// The office documents: the Word document of a filled permit (both sides drawn at 300 dpi,
// encoded as PNG and zipped) and the workbook of a journal view of 10,000 rows, each as
// the export writes it into memory before saving. The drawing and the encoding of one
// side are measured apart.
#include "core/journal/journalworkbook.h"
#include "journalfixture.h"
#include "core/output/pngencoder.h"
#include "core/output/printpicture.h"
#include "core/output/worddocument.h"
#include "permitfixture.h"
#include "core/render/renderer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

std::vector<zvq::BlankRecord> renderedPermit() {
    const auto blank = zvq::bench::standardBlank();
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Renderer r;
    r.renderPermit(*blank, zvq::bench::filledPermit(), options, false);
    return r.workingCopy();
}

void BM_WordDocument(benchmark::State& state) {
    const auto elements = renderedPermit();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> docx = zvq::permitWordDocument(elements);
        bytes = docx ? docx->size() : 0;
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WordDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintPicture(benchmark::State& state) {
    const auto elements = renderedPermit();
    for (auto _ : state)
        benchmark::DoNotOptimize(zvq::printpicture(elements, 1));
}
BENCHMARK(BM_PrintPicture)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
    const QImage picture = zvq::printpicture(renderedPermit(), 1);
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = zvq::encodePng(picture).size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

void BM_JournalWorkbook(benchmark::State& state) {
    const int rows = int(state.range(0));
    zvq::JournalTable table;
    QRandomGenerator g(42);
    for (int i = 0; i < rows; ++i)
        table.append(zvq::bench::permit(g, i));
    zvq::JournalView view(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        view[size_t(i)] = i;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> xlsx = zvq::journalWorkbook(table, view, 36);
        bytes = xlsx ? xlsx->size() : 0;
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_JournalWorkbook)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
