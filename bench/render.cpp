// A fully filled permit laid onto the standard blank: the whole render (values, fitting,
// substitution, drawing both pages) beside the drawing alone of the same working copy,
// and the permit window's path from a finished pause to the new preview on screen.
#include "app/mainwindow.h"
#include "gui/permit/permittab.h"
#include "permitfixture.h"
#include "gui/permit/permitpages.h"
#include "core/render/pagedraw.h"
#include "core/render/renderer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using zvq::bench::filledPermit;
using zvq::bench::standardBlank;

void BM_FullRender(benchmark::State& state) {
    const auto blank = standardBlank();
    const zvq::Permit permit = filledPermit();
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Renderer r;
    for (auto _ : state)
        r.dorender(*blank, permit, options, false);
    state.counters["elements"] = blank->count;
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond);

void BM_ValuesAndFitting(benchmark::State& state) {
    const auto blank = standardBlank();
    const zvq::Permit permit = filledPermit();
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Fitter fitter;
    for (auto _ : state)
        benchmark::DoNotOptimize(zvq::permitValues(*blank, permit, options, false, fitter));
}
BENCHMARK(BM_ValuesAndFitting)->Unit(benchmark::kMillisecond);

void BM_DrawOnly(benchmark::State& state) {
    const auto blank = standardBlank();
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Renderer r;
    r.dorender(*blank, filledPermit(), options, false);
    const std::vector<zvq::BlankRecord> copy = r.workingCopy();
    zvq::PageDrawer drawer;
    QImage front = zvq::newpage(), back = zvq::newpage();
    for (auto _ : state)
        drawer.drawpages(copy, front, back);
}
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMillisecond);

// After the pause: render, rebuild the preview of the default mode, paint it, in the
// design-size window.
void BM_PauseToPreview(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    zvq::MainWindow w;
    zvq::StartOptions o;
    o.programPath = home.path() + "/zolvek";
    w.start(o);
    w.resize(1320, 918);
    w.show();
    QApplication::processEvents();
    w.permitTab()->pages()->setPermit(filledPermit());
    for (auto _ : state) {
        w.permitTab()->dorender();
        w.permitTab()->buildPreview();
    }
}
BENCHMARK(BM_PauseToPreview)->Unit(benchmark::kMillisecond);

} // namespace
