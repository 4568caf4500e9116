#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "gui/blanks/blankcanvas.h"
#include "gui/blanks/blankeditor.h"
#include "gui/blanks/grouppanel.h"
#include "core/render/pagedraw.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The blank editor on the standard blank: opening it (reading, building the elements,
// painting what the window shows first) and one frame of a drag (the element moved one
// pixel and the region it left and entered painted again). Then the group of the whole
// front page: formed (the band released, its picture drawn), dragged one frame, and its
// move undone or redone.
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

// A band around the whole front page, wider and taller than it, on the sheet.
const QPoint kBandFrom(-3, -3);
const QPoint kBandTo(zvq::kPageWidth + 2, zvq::kPageHeight + 2);

// The editor with the whole front page in view, shown on screen, its front page formed
// into a group.
struct FrontPageGroup {
    StandardBlankFile file;
    zvq::BlankEditor editor;
    zvq::GroupPanel* group = nullptr;
    FrontPageGroup() {
        editor.resize(900, 1250);
        editor.show();
        editor.openBlank(QStringLiteral("Стандартный бланк"), file.path);
        for (int i = 0; i < 100 && !(editor.windowHandle() && editor.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        group = editor.groupPanel();
        group->openBand(kBandFrom);
        group->stretchBand(kBandTo);
        group->closeBand();
    }
};

void BM_GroupFormFrontPage(benchmark::State& state) {
    StandardBlankFile file;
    zvq::BlankEditor editor;
    editor.resize(900, 1250); // the whole front page in view
    editor.show();
    editor.openBlank(QStringLiteral("Стандартный бланк"), file.path);
    zvq::GroupPanel* group = editor.groupPanel();
    QImage target(zvq::kPageWidth + 4, zvq::kPageHeight + 4, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        group->drop();
        group->openBand(kBandFrom);
        group->stretchBand(kBandTo);
        state.ResumeTiming();
        group->closeBand();
        group->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["members"] = double(editor.document().members().size());
}
BENCHMARK(BM_GroupFormFrontPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pointer movement of the dragged front page: the panel moves one pixel and the
// window paints what changed. The members stay hidden and are not painted.
void BM_GroupDragFrame(benchmark::State& state) {
    FrontPageGroup front;
    zvq::BlankEditor& editor = front.editor;
    zvq::GroupPanel* group = front.group;
    const QPoint grab(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, grab, group->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(group, &press);
    QEvent frame(QEvent::UpdateRequest);
    QApplication::sendEvent(&editor, &frame);
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    group->installEventFilter(&counter);
    editor.canvas()->installEventFilter(&counter);
    int step = 1;
    for (auto _ : state) {
        const QPoint to = grab + QPoint(step, 0);
        step = -step;
        QMouseEvent move(QEvent::MouseMove, to, group->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(group, &move);
        // The window paints what changed now instead of at its next frame.
        QEvent frame(QEvent::UpdateRequest);
        QApplication::sendEvent(&editor, &frame);
    }
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
}
BENCHMARK(BM_GroupDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The front page's members moved as a group is one step: each iteration undoes or redoes it
// and the window paints the result.
void BM_GroupUndoRedo(benchmark::State& state) {
    FrontPageGroup front;
    zvq::BlankEditor& editor = front.editor;
    zvq::GroupPanel* group = front.group;
    zvq::BlankDocument& doc = editor.document();
    const double members = double(doc.members().size());
    group->moveBy(zvq::BlankDocument::Arrow::down);
    group->drop();
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            editor.undo();
        else
            editor.redo();
        undo = !undo;
        QEvent frame(QEvent::UpdateRequest);
        QApplication::sendEvent(&editor, &frame);
    }
    state.counters["members"] = members;
    state.counters["steps"] = double(doc.undoStack().count());
}
BENCHMARK(BM_GroupUndoRedo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
