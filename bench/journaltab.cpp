// The journal tab over a large journal: what the user waits for after a keystroke in the
// search box, a page down in the grid, and a reload.
#include "journalfixture.h"

#include "core/journal/journalstore.h"
#include "core/journal/journalview.h"
#include "gui/journal/journalgrid.h"
#include "gui/journal/journaltab.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zvq;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString datapath = dir.path() + u'/';
    JournalTab tab;
    Fixture() {
        bench::writeJournal(datapath, bench::kRecords);
        tab.setDatapath(datapath);
        // The flash is a pause for the eye, not work; the search runs when asked.
        tab.setFlashTime(std::chrono::milliseconds(0));
        tab.setSearchPause(std::chrono::milliseconds(0));
        tab.resize(1200, 700);
        tab.show();
        tab.tabActivated();
        QApplication::processEvents();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One refill of the view for a search text, and the first paint of the rows it shows.
void BM_searchRefill(benchmark::State& state) {
    Fixture& f = fixture();
    auto* efind = f.tab.findChild<QLineEdit*>(QStringLiteral("efind"));
    const QString texts[] = {QStringLiteral("сидоров"), QStringLiteral("ячейка"), QString()};
    int n = 0;
    for (auto _ : state) {
        efind->setText(texts[n++ % 3]);
        f.tab.idleSearch();
        f.tab.grid()->viewport()->repaint();
    }
    efind->clear();
    f.tab.idleSearch();
}
BENCHMARK(BM_searchRefill)->Unit(benchmark::kMillisecond);

// Paging to rows not drawn before: they are measured as they are drawn.
void BM_pageToNewRows(benchmark::State& state) {
    Fixture& f = fixture();
    JournalGrid* g = f.tab.grid();
    int top = 0;
    for (auto _ : state) {
        top = (top + 40) % (bench::kRecords - 40);
        g->setTopRow(top);
        g->viewport()->repaint();
    }
}
BENCHMARK(BM_pageToNewRows)->Unit(benchmark::kMillisecond);

// "Обновить журнал из файла" after another workstation added a record.
void BM_reloadAfterAnAddition(benchmark::State& state) {
    Fixture& f = fixture();
    Journal other(f.datapath);
    QRandomGenerator g(7);
    for (auto _ : state) {
        state.PauseTiming();
        other.update([&](JournalTable& t) {
            t.append(bench::permit(g, 1));
            if (t.count() > bench::kRecords)
                t.remove(0);
            return true;
        });
        // The main loop runs between two commands: what the last one left to paint is
        // painted before the next.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        f.tab.reload();
        f.tab.grid()->viewport()->repaint();
    }
}
BENCHMARK(BM_reloadAfterAnAddition)->Unit(benchmark::kMillisecond);

} // namespace
