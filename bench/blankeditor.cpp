#include "blanks/blankfile.h"
#include "blanks/standardblank.h"
#include "blanks/ui/blankcanvas.h"
#include "blanks/ui/blankeditor.h"

#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The blank editor on the standard blank: opening it (reading, building the elements,
// painting what the window shows first) and one frame of a drag (the element moved one
// pixel and the region it left and entered painted again).
namespace {

struct StandardBlankFile {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/standard.zvqb");
    StandardBlankFile() {
        QFile resource(zvq::kStandardBlankResource);
        resource.open(QIODevice::ReadOnly);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(resource.readAll());
    }
};

// What a paint of `region` of the canvas costs, into an image as the window's backing store.
void paint(zvq::BlankCanvas* canvas, QImage& target, const QRect& region) {
    canvas->render(&target, region.topLeft(), QRegion(region), QWidget::RenderFlags());
}

void BM_EditorOpenStandardBlank(benchmark::State& state) {
    StandardBlankFile file;
    zvq::BlankEditor editor;
    editor.resize(821, 543);
    editor.show();
    const QSize shown = editor.scrollArea()->viewport()->size();
    QImage target(editor.canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        editor.openBlank(QStringLiteral("Стандартный бланк"), file.path);
        paint(editor.canvas(), target, QRect(QPoint(0, 0), shown));
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_EditorOpenStandardBlank)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditorDragFrame(benchmark::State& state) {
    StandardBlankFile file;
    zvq::BlankEditor editor;
    editor.resize(821, 543);
    editor.show();
    editor.openBlank(QStringLiteral("Стандартный бланк"), file.path);
    zvq::BlankDocument& doc = editor.document();
    zvq::BlankCanvas* canvas = editor.canvas();
    QImage target(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    paint(canvas, target, target.rect());
    // The title "НАРЯД - ДОПУСК №", taken by its top strip, in the middle of the front page.
    int id = -1;
    for (int e : doc.elementList())
        if (doc.element(e).text.startsWith(QStringLiteral("НАРЯД")))
            id = e;
    doc.press(id, QPoint(2, 2));
    doc.press(id, QPoint(2, 2));
    int step = 1;
    for (auto _ : state) {
        const QRect before = doc.element(id).rect;
        doc.pointerMoved(id, QPoint(2 + step, 2));
        step = -step;
        const QRect after = doc.element(id).rect;
        paint(canvas, target, canvas->toCanvas(before.united(after)).adjusted(-1, -1, 1, 1));
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_EditorDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
