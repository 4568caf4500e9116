#include "journalfixture.h"
#include "permitfixture.h"

#include "core/journal/journalstore.h"
#include "core/safety/journalreview.h"
#include "core/safety/safetycheck.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zvq;

namespace {

// A journal of 65,536 permits in a working folder, written once for all benchmarks.
struct Fixture {
    QTemporaryDir dir;
    QString datapath = dir.path() + u'/';
    Fixture() { bench::writeJournal(datapath, bench::kRecords); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The check every render runs: a filled permit against the rules and the numbers of a
// full journal. It must not show in the pause before the preview (under 0.2 ms).
void BM_check_permit(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.readFile();
    const PermitNumbers numbers(j.table());
    const SafetyCheck check;
    const Permit permit = bench::filledPermit();
    std::size_t remarks = 0;
    for (auto _ : state) {
        remarks = check.check(permit, &numbers).size();
        benchmark::DoNotOptimize(remarks);
    }
    state.counters["remarks"] = double(remarks);
}
BENCHMARK(BM_check_permit)->Unit(benchmark::kMicrosecond);

// The numbers of a full journal, made again after each change of the journal before the
// next check.
void BM_journal_numbers(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.readFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(PermitNumbers(j.table()));
}
BENCHMARK(BM_journal_numbers)->Unit(benchmark::kMillisecond);

// What the permit tab makes after the journal or the permit's number changed: the records
// of one number.
void BM_journal_numbers_of_one_number(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.readFile();
    const QString number = bench::filledPermit().text(Field::Number);
    for (auto _ : state)
        benchmark::DoNotOptimize(PermitNumbers(j.table(), number));
}
BENCHMARK(BM_journal_numbers_of_one_number)->Unit(benchmark::kMillisecond);

// "zvq journal check" of 65,536 records: the journal read from its file and every record
// checked (under 1 s).
void BM_review_journal(benchmark::State& state) {
    const SafetyCheck check;
    qsizetype withRemarks = 0;
    for (auto _ : state) {
        Journal j(fixture().datapath);
        if (j.readFile() != JournalResult::Done || j.table().count() != bench::kRecords)
            state.SkipWithError("read failed");
        std::vector<qsizetype> all(std::size_t(j.table().count()));
        for (qsizetype i = 0; i < j.table().count(); ++i)
            all[std::size_t(i)] = i;
        withRemarks = reviewJournal(j.table(), all, check, [](qsizetype, const std::vector<SafetyRemark>&) {}).withRemarks;
    }
    state.counters["records_with_remarks"] = double(withRemarks);
}
BENCHMARK(BM_review_journal)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
