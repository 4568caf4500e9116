/*
 * Times drawing both pages of the standard blank through the page drawer, against a floor that
 * issues the same fills and text straight through QPainter with all layout done beforehand. Both
 * share one RenderTable, read from the built-in resource by way of a temporary file.
 */
#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "core/render/pagedraw.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const zvq::RenderTable& standardBlank() {
    // Local static: the resource is read once, on first call; the temporary folder and file vanish
    // when the lambda returns, after readblank has filled the table.
    static const std::unique_ptr<zvq::RenderTable> table = [] {
        auto t = std::make_unique<zvq::RenderTable>();
        QFile resource(zvq::kStandardBlankResource);
        resource.open(QIODevice::ReadOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standard.zvqb"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(resource.readAll());
        file.close();
        zvq::readblank(path, *t);
        return t;
    }();
    return *table;
}

// Both pages of the standard blank, as every render draws them.
void BM_DrawPages(benchmark::State& state) {
    const zvq::RenderTable& blank = standardBlank();
    // With the error set, the benchmark library runs no iterations of the loop below.
    if (blank.count == 0)
        state.SkipWithError("no standard blank");
    QImage front = zvq::newpage();
    QImage back = zvq::newpage();
    zvq::PageDrawer drawer;
    for (auto _ : state) {
        drawer.drawPages(blank.records(), front, back);
        benchmark::DoNotOptimize(front.constBits());
    }
}
BENCHMARK(BM_DrawPages)->Unit(benchmark::kMillisecond);

// The floor: the same fills and strings with everything decoded, split and placed
// beforehand, so only the painter's own work is timed.
void BM_BareQPainter(benchmark::State& state) {
    struct Item {
        bool back;
        QRect rect;
        bool black;
        QFont font;
        QColor colour;
        std::vector<std::pair<QPoint, QString>> lines;
    };
    std::vector<Item> items;
    for (const zvq::BlankRecord& e : standardBlank().records()) {
        Item it;
        // Tops past kBackTop go to the back page, shifted up by it: kBackTop + 10 lands at y 10; a
        // top equal to kBackTop stays on the front.
        it.back = e.top > zvq::kBackTop;
        it.rect = QRect(e.left, it.back ? e.top - zvq::kBackTop : e.top, e.width, e.height);
        it.black = e.isBlack();
        it.font = zvq::pagefont(e, e.isTemplate());
        it.colour = e.isTemplate() ? QColor(0, 0, 255) : QColor(Qt::black);
        const QFontMetrics m(it.font);
        const QStringList lines = e.textString().split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                it.lines.emplace_back(QPoint(it.rect.x() + 1, it.rect.y() + int(i) * m.height() +
                                                                   m.ascent()),
                                      lines[i]);
        items.push_back(std::move(it));
    }
    QImage front = zvq::newpage();
    QImage back = zvq::newpage();
    for (auto _ : state) {
        // Each pass starts from white pages.
        front.fill(Qt::white);
        back.fill(Qt::white);
        QPainter pf(&front);
        QPainter pb(&back);
        for (const Item& it : items) {
            QPainter& p = it.back ? pb : pf;
            if (it.black) {
                p.fillRect(it.rect, Qt::black);
                continue;
            }
            p.fillRect(it.rect, Qt::white);
            if (it.lines.empty())
                continue;
            p.setFont(it.font);
            p.setPen(it.colour);
            for (const auto& [at, text] : it.lines)
                p.drawText(at, text);
        }
        // Ending the painters before DoNotOptimize finishes their drawing into the images.
        pf.end();
        pb.end();
        benchmark::DoNotOptimize(front.constBits());
    }
}
BENCHMARK(BM_BareQPainter)->Unit(benchmark::kMillisecond);

} // namespace
