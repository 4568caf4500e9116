#include "core/render/pagedraw.h"
#include "core/render/renderer.h"
#include "core/render/resample.h"
#include "gui/render/preview.h"
#include "permitwindowfixture.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

// The preview rebuild of the default mode in the design-size window: both pages
// (777 x 1095) into 636 x 896, against stb_image_resize as the reference.
namespace {

// Rules one pixel tall fall every 37 rows from y = 10, thirty of them (the last at 1083), and text
// baselines from y = 30, twenty pixels below each rule, twenty-nine of them (the last at 1066).
QImage page() {
    QImage img(777, 1095, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 10; y < 1095; y += 37)
        p.fillRect(25, y, 726, 1, Qt::black);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    for (int y = 30; y < 1095; y += 37)
        p.drawText(30, y, QStringLiteral("Производителю работ Иванову И.И. с членами бригады"));
    return img;
}

void BM_PreviewPairOurs(benchmark::State& state) {
    const QImage front = page(), back = page();
    // The targets are made once, outside the loop, so only the resampling is timed.
    QImage pf(636, 896, QImage::Format_RGB888), pb(636, 896, QImage::Format_RGB888);
    for (auto _ : state)
        zvq::resamplePair(front, pf, zvq::RowSpans::every(), back, pb, zvq::RowSpans::every(), zvq::Kernel::BSpline);
}
BENCHMARK(BM_PreviewPairOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page alone, to set beside half the pair's time.
void BM_PreviewOnePage(benchmark::State& state) {
    const QImage front = page();
    QImage pf(636, 896, QImage::Format_RGB888);
    for (auto _ : state)
        zvq::resample(front, pf, zvq::Kernel::BSpline);
}
BENCHMARK(BM_PreviewOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewPairStb(benchmark::State& state) {
    const QImage front = page(), back = page();
    QImage pf(636, 896, QImage::Format_RGB888), pb(636, 896, QImage::Format_RGB888);
    for (auto _ : state)
        for (auto [src, dst] : {std::pair{&front, &pf}, std::pair{&back, &pb}})
            stbir_resize_uint8_generic(src->constBits(), 777, 1095, int(src->bytesPerLine()),
                                       dst->bits(), 636, 896, int(dst->bytesPerLine()), 3,
                                       STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                       STBIR_FILTER_CUBICBSPLINE, STBIR_COLORSPACE_LINEAR, nullptr);
}
BENCHMARK(BM_PreviewPairStb)->Unit(benchmark::kMillisecond)->UseRealTime();

// A screen with a device pixel ratio of 2: the pause → new preview path of the design-size
// window after a keystroke (render, both pictures at 1272 x 1792, paint), and the two ways
// of making those pictures whole side by side: enlarging the 96-dpi pages, or drawing the
// elements afresh.
void BM_PauseToPreviewRatio2(benchmark::State& state) {
    zvq::bench::PermitWindow window(true);
    zvq::bench::pauseToPreview(state, window, zvq::Field(state.range(0)));
    // The counters show whether the screen change took effect: at ratio 2 the front picture should
    // be 1272 wide, twice 636.
    state.counters["ratio"] = window.tab()->preview()->pictureRatio();
    state.counters["width"] = window.tab()->preview()->paintBox()->frontPreview.width();
}
BENCHMARK(BM_PauseToPreviewRatio2)
    ->Arg(int(zvq::Field::Number))
    ->Arg(int(zvq::Field::Place))
    ->ArgName("field")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Ratio2PicturesDrawn(benchmark::State& state) {
    zvq::bench::PermitWindow window(true);
    const zvq::Renderer& r = window.tab()->renderer();
    // Draws the pictures from the working copy and element rows, every page row included, rather
    // than scaling the 96-dpi pages.
    for (auto _ : state)
        window.tab()->preview()->buildPreview(r.frontPage(), r.backPage(), r.workingCopy(),
                                              r.elementRows(), zvq::PageRows::every());
}
BENCHMARK(BM_Ratio2PicturesDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ratio2PicturesEnlarged(benchmark::State& state) {
    zvq::bench::PermitWindow window(true);
    const zvq::Renderer& r = window.tab()->renderer();
    // The target size is read from the preview itself, so both ratio-2 benchmarks produce pictures
    // of the same size, 1272 × 1792 at ratio 2.
    const QSize device = window.tab()->preview()->paintBox()->frontPreview.size();
    QImage pf(device, QImage::Format_RGB888), pb(device, QImage::Format_RGB888);
    for (auto _ : state)
        zvq::resamplePair(r.frontPage(), pf, zvq::RowSpans::every(), r.backPage(), pb, zvq::RowSpans::every(), zvq::Kernel::BSpline);
}
BENCHMARK(BM_Ratio2PicturesEnlarged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
