// The journal tab over a large journal: what the user waits for after a keystroke in the
// search box, a page down in the grid, and a reload.
#include "journal/ui/journaltab.h"
#include "journal/journalstore.h"
#include "journal/journalview.h"
#include "journal/ui/journalgrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zvq;

namespace {

constexpr int kRecords = 65536;

TJournalRecord permit(QRandomGenerator& g, int i) {
    static const char16_t* const people[] = {u"Иванов И.И., гр. V", u"Петров П.П., гр. IV",
                                             u"Сидоров С.С., гр. IV", u"Кузнецов А.В., гр. III"};
    const auto person = [&] { return QString::fromUtf16(people[g.bounded(4)]); };
    TJournalRecord r;
    r.setField(jf::number, QString::number(1 + i % 999));
    r.setField(jf::issuer, person());
    r.setField(jf::manager, person());
    r.setField(jf::admitter, person());
    r.setField(jf::performer, person());
    for (int m = 0; m < 3 + int(g.bounded(4)); ++m)
        r.setField(jf::brigade + m, person());
    r.setField(jf::place,
               QStringLiteral("ПС-110/10 кВ \"Северная\", ОРУ-110 кВ, ячейка В-110 Т-1"));
    r.setField(jf::what,
               QStringLiteral("замена опорных изоляторов и ревизия разъединителя РЛНД-10"));
    r.setField(jf::startDate, formatJournalDate(QDate(2015, 1, 1).addDays(i / 20)));
    r.setField(jf::startHour, QStringLiteral("08"));
    r.setField(jf::endDate, formatJournalDate(QDate(2015, 1, 1).addDays(i / 20)));
    r.setField(jf::endHour, QStringLiteral("17"));
    r.setField(jf::id, Journal::lognewid());
    return r;
}

struct Fixture {
    QTemporaryDir dir;
    QString datapath = dir.path() + u'/';
    JournalTab tab;
    Fixture() {
        Journal j(datapath);
        QRandomGenerator g(42);
        j.update([&](JournalTable& t) {
            for (int i = 0; i < kRecords; ++i)
                t.append(permit(g, i));
            return true;
        });
        tab.setDatapath(datapath);
        tab.resize(1200, 700);
        tab.show();
        tab.tabActivated();
        tab.grid()->endFlash();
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
        f.tab.logfill();
        f.tab.grid()->viewport()->repaint();
    }
    efind->clear();
}
BENCHMARK(BM_searchRefill)->Unit(benchmark::kMillisecond);

// Paging to rows not drawn before: they are measured as they are drawn.
void BM_pageToNewRows(benchmark::State& state) {
    Fixture& f = fixture();
    f.tab.logfill();
    JournalGrid* g = f.tab.grid();
    int top = 0;
    for (auto _ : state) {
        top = (top + 40) % (kRecords - 40);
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
            t.append(permit(g, 1));
            if (t.count() > kRecords)
                t.remove(0);
            return true;
        });
        state.ResumeTiming();
        f.tab.sbupdClick();
        f.tab.grid()->endFlash(); // its 69 ms are a pause for the eye, not work
        f.tab.grid()->viewport()->repaint();
    }
}
BENCHMARK(BM_reloadAfterAnAddition)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
