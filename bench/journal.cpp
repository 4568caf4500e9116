#include "journal/journalstore.h"
#include "journal/journalview.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace zvq;

namespace {

// A journal of 65,536 filled permits with the text lengths real permits have: persons
// with their group, three to six brigade members, instructions and safety measures.
constexpr int kRecords = 65536;

const char16_t* const kPeople[] = {
    u"Иванов И.И., гр. V",     u"Петров П.П., гр. IV",   u"Сидоров С.С., гр. IV",
    u"Кузнецов А.В., гр. III", u"Смирнов Д.А., гр. V",   u"Попов Е.Н., гр. III",
    u"Васильев О.Г., гр. IV",  u"Новиков Р.М., гр. III", u"Фёдоров К.Л., гр. II",
};
const char16_t* const kPlaces[] = {
    u"ПС-110/10 кВ \"Северная\", ОРУ-110 кВ, ячейка В-110 Т-1",
    u"ТП-10/0,4 кВ № 245, РУ-0,4 кВ, панель № 3",
    u"ВЛ-10 кВ Ф-12 \"Заречье\", опоры № 14-27",
    u"ПС-35/10 кВ \"Луговая\", КРУН-10 кВ, ячейка № 7",
};
const char16_t* const kWorks[] = {
    u"замена опорных изоляторов и ревизия разъединителя РЛНД-10",
    u"испытание кабельной линии повышенным напряжением, замер сопротивления изоляции",
    u"расчистка трассы, замена траверс и изоляторов на опорах",
    u"ремонт выключателя ВМП-10, регулировка привода",
};
const char16_t* const kMeasures[] = {
    u"Отключить выключатель В-110 Т-1, привод заблокировать, вывесить плакат \"Не включать! "
    u"Работают люди\"",
    u"Отключить разъединители ЛР-110 и ШР-110, проверить отсутствие напряжения",
    u"Заземлить вводы Т-1 стороны 110 кВ (ПЗ № 4)",
    u"Оградить рабочее место, вывесить плакаты \"Стой! Напряжение\"",
};
const char16_t* const kInstructions[] = {
    u"Работы выполнять с автогидроподъёмника АГП-22, водитель Белов В.В.",
    u"Перед началом работ провести целевой инструктаж",
    u"Работы производить в диэлектрических перчатках",
};

template <size_t N> QString pick(QRandomGenerator& g, const char16_t* const (&pool)[N]) {
    return QString::fromUtf16(pool[g.bounded(quint32(N))]);
}

TJournalRecord permit(QRandomGenerator& g, int i) {
    TJournalRecord r;
    r.setField(jf::organisation, QStringLiteral("АО \"Зольвеко-Энерго\""));
    r.setField(jf::department, QStringLiteral("Северный РЭС, участок № %1").arg(1 + i % 7));
    r.setField(jf::number, QString::number(1 + i % 999));
    for (int k = jf::issuer; k <= jf::permitter; ++k)
        if (g.bounded(5) != 0)
            r.setField(k, pick(g, kPeople));
    const int brigade = 3 + int(g.bounded(4));
    for (int m = 0; m < brigade; ++m) {
        r.setField(jf::brigade + m, pick(g, kPeople));
        r.setField(jf::speciality + m, QStringLiteral("электромонтёр по ремонту ВЛ"));
    }
    r.setField(jf::place, pick(g, kPlaces));
    r.setField(jf::what, pick(g, kWorks));
    const QDate start = QDate(2015, 1, 1).addDays(i / 20);
    r.setField(jf::startDate, formatJournalDate(start));
    r.setField(jf::startHour, QStringLiteral("08"));
    r.setField(jf::startMinute, QStringLiteral("30"));
    r.setField(jf::endDate, formatJournalDate(start.addDays(g.bounded(3))));
    r.setField(jf::endHour, QStringLiteral("17"));
    r.setField(jf::endMinute, QStringLiteral("00"));
    r.setField(jf::daily, QStringLiteral("0"));
    const int instructions = 1 + int(g.bounded(3));
    for (int k = 0; k < instructions; ++k)
        r.setField(jf::instruction + k, pick(g, kInstructions));
    const int measures = 2 + int(g.bounded(4));
    for (int k = 0; k < measures; ++k) {
        r.setField(jf::measure1 + k, pick(g, kPlaces));
        r.setField(jf::measure2 + k, pick(g, kMeasures));
    }
    r.setField(jf::category, QStringLiteral("со снятием напряжения"));
    const int isolated = int(g.bounded(3));
    for (int k = 0; k < isolated; ++k)
        r.setField(jf::measure3 + k, pick(g, kMeasures));
    r.setField(jf::id, Journal::lognewid());
    return r;
}

qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The journal file, written once for all benchmarks.
struct Fixture {
    QTemporaryDir dir;
    QString datapath = dir.path() + u'/';
    qint64 fileBytes = 0;
    Fixture() {
        Journal j(datapath);
        QRandomGenerator g(42);
        j.update([&](JournalTable& t) {
            for (int i = 0; i < kRecords; ++i)
                t.append(permit(g, i));
            return true;
        });
        fileBytes = QFileInfo(j.filePath()).size();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Re-reading the journal after another workstation changed it: the copy that is
// replaced lends its memory to the new one.
void BM_logread(benchmark::State& state) {
    Fixture& f = fixture();
    Journal j(f.datapath);
    const qint64 before = statusKb("VmRSS:");
    j.logread();
    const qint64 after = statusKb("VmRSS:");
    for (auto _ : state) {
        if (j.logread() != JournalResult::Done || j.table().count() != kRecords)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(j.table().count());
    }
    // The memory the table takes against the size of its file.
    state.counters["file_MB"] = double(f.fileBytes) / 1e6;
    state.counters["table_MB"] = double(j.table().memoryBytes()) / 1e6;
    state.counters["rss_growth_MB"] = double(after - before) / 1e3;
    state.counters["peak_rss_MB"] = double(statusKb("VmHWM:")) / 1e3;
}
BENCHMARK(BM_logread)->Unit(benchmark::kMillisecond);

// The first read of a program run, into memory the process never used before.
void BM_logread_first(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        Journal j(f.datapath);
        if (j.logread() != JournalResult::Done)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(j.table().count());
    }
}
BENCHMARK(BM_logread_first)->Unit(benchmark::kMillisecond);

// Building the view as the search does after a pause in typing.
void BM_logview_search(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.logread();
    const JournalFilter filter{{}, {}, QStringLiteral("ива")};
    qsizetype shown = 0;
    for (auto _ : state) {
        const JournalView v = logview(j.table(), filter, 2024);
        shown = qsizetype(v.size());
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_logview_search)->Unit(benchmark::kMillisecond);

void BM_logview_period_and_search(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.logread();
    const JournalFilter filter{QDate(2017, 1, 1), QDate(2019, 12, 31), QStringLiteral("северная")};
    qsizetype shown = 0;
    for (auto _ : state) {
        const JournalView v = logview(j.table(), filter, 2024);
        shown = qsizetype(v.size());
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_logview_period_and_search)->Unit(benchmark::kMillisecond);

// One screen of the grid: 30 rows of seven cells.
void BM_logcell_screen(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.logread();
    for (auto _ : state)
        for (qsizetype i = kRecords - 30; i < kRecords; ++i)
            for (int c = 0; c < kJournalColumns; ++c)
                benchmark::DoNotOptimize(logcell(j.table(), c, i));
}
BENCHMARK(BM_logcell_screen)->Unit(benchmark::kMicrosecond);

// Adding one record to the unchanged journal: lock, stamp, write the whole file.
void BM_add(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.logread();
    QRandomGenerator g(1);
    for (auto _ : state) {
        const JournalResult r = j.update([&](JournalTable& t) {
            t.append(permit(g, kRecords));
            return true;
        });
        if (r != JournalResult::Done)
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_add)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
