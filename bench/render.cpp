// A fully filled permit laid onto the standard blank: the whole render (values, fitting,
// substitution, drawing both pages) from scratch and after one value changed, beside the
// drawing alone of the same working copy, and the permit window's path from a finished
// pause to the new preview on screen.
#include "core/render/pagedraw.h"
#include "core/render/renderer.h"
#include "permitwindowfixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using zvq::bench::filledPermit;
using zvq::bench::standardBlank;

// The whole render, nothing kept from the one before: the blank alternates with itself
// less its last element, so both pages are drawn whole, and the dashes option alternates,
// so every family of lines is laid out anew.
void BM_FullRender(benchmark::State& state) {
    const auto blank = standardBlank();
    auto shorter = standardBlank();
    --shorter->count;
    const zvq::Permit permit = filledPermit();
    zvq::FillOptions options;
    zvq::Renderer r;
    bool odd = false;
    for (auto _ : state) {
        options.dashEmpty = (odd = !odd);
        r.renderPermit(odd ? *blank : *shorter, permit, options, false);
    }
    state.counters["elements"] = blank->count;
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond);

// Every family laid out anew each time: the dashes option alternates.
void BM_ValuesAndFitting(benchmark::State& state) {
    const auto blank = standardBlank();
    const zvq::Permit permit = filledPermit();
    zvq::FillOptions options;
    zvq::Fitter fitter;
    bool odd = false;
    for (auto _ : state) {
        options.dashEmpty = (odd = !odd);
        benchmark::DoNotOptimize(zvq::permitValues(*blank, permit, options, false, fitter));
    }
}
BENCHMARK(BM_ValuesAndFitting)->Unit(benchmark::kMillisecond);

void BM_DrawOnly(benchmark::State& state) {
    const auto blank = standardBlank();
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Renderer r;
    r.renderPermit(*blank, filledPermit(), options, false);
    const std::vector<zvq::BlankRecord> copy = r.workingCopy();
    zvq::PageDrawer drawer;
    QImage front = zvq::newpage(), back = zvq::newpage();
    for (auto _ : state)
        drawer.drawPages(copy, front, back);
}
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMillisecond);

// A render after one value changed: what the pause after a keystroke renders.
void BM_RenderAfterOneValue(benchmark::State& state) {
    const auto blank = standardBlank();
    zvq::Permit permit = filledPermit();
    const QString number = permit.text(zvq::Field::Number);
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Renderer r;
    r.renderPermit(*blank, permit, options, false);
    bool typed = false;
    for (auto _ : state) {
        permit.setText(zvq::Field::Number, (typed = !typed) ? number + u'7' : number);
        r.renderPermit(*blank, permit, options, false);
    }
}
BENCHMARK(BM_RenderAfterOneValue)->Unit(benchmark::kMillisecond);

// After the pause that follows a keystroke: render, rebuild the preview of the default
// mode, paint it, in the design-size window. The keystroke goes into the field the
// argument names: a one-line value (the number), or a family of lines (the work place)
// laid out anew.
void BM_PauseToPreview(benchmark::State& state) {
    zvq::bench::PermitWindow window;
    zvq::bench::pauseToPreview(state, window, zvq::Field(state.range(0)));
}
BENCHMARK(BM_PauseToPreview)
    ->Arg(int(zvq::Field::Number))
    ->Arg(int(zvq::Field::Place))
    ->ArgName("field")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
