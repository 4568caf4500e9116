#include "output/printpicture.h"
#include "permitfixture.h"
#include "render/renderer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <benchmark/benchmark.h>

namespace {

std::vector<zvq::TBlankRecord> copy() {
    const auto blank = zvq::bench::standardBlank();
    zvq::Settings settings;
    zvq::Renderer r;
    r.dorender(*blank, zvq::bench::filledPermit(), settings, false);
    return r.workingCopy();
}

void BM_Draw(benchmark::State& state) {
    const auto c = copy();
    for (auto _ : state)
        benchmark::DoNotOptimize(zvq::printpicture(c, 1));
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

void BM_QtPng(benchmark::State& state) {
    const auto c = copy();
    QImage img = zvq::printpicture(c, 1);
    if (state.range(1)) img = img.convertToFormat(QImage::Format_RGB32);
    qint64 size = 0;
    for (auto _ : state) {
        QBuffer b; b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "png");
        w.setQuality(int(state.range(0)));
        w.write(img);
        size = b.size();
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_QtPng)->Args({-1,0})->Args({50,0})->Args({90,0})->Args({100,0})->Args({90,1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
