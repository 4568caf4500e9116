#include "journalfixture.h"

#include "core/base/largebuffer.h"
#include "core/journal/journalcopy.h"
#include "core/journal/journalstore.h"
#include "core/journal/journalview.h"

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
        bench::writeJournal(datapath, bench::kRecords);
        fileBytes = QFileInfo(Journal(datapath).filePath()).size();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Re-reading the journal after another workstation changed it: the copy that is
// replaced lends its memory to the new one.
void BM_journalRead(benchmark::State& state) {
    Fixture& f = fixture();
    Journal j(f.datapath);
    const qint64 before = statusKb("VmRSS:");
    j.readFile();
    const qint64 after = statusKb("VmRSS:");
    for (auto _ : state) {
        if (j.readFile() != JournalResult::Done || j.table().count() != bench::kRecords)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(j.table().count());
    }
    // The memory the table takes against the size of its file.
    state.counters["file_MB"] = double(f.fileBytes) / 1e6;
    state.counters["table_MB"] = double(j.table().memoryBytes()) / 1e6;
    state.counters["rss_growth_MB"] = double(after - before) / 1e3;
    state.counters["peak_rss_MB"] = double(statusKb("VmHWM:")) / 1e3;
}
BENCHMARK(BM_journalRead)->Unit(benchmark::kMillisecond);

// The first read of a program run, into memory the process never used before.
void BM_journalReadFirst(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        Journal j(f.datapath);
        if (j.readFile() != JournalResult::Done)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(j.table().count());
    }
}
BENCHMARK(BM_journalReadFirst)->Unit(benchmark::kMillisecond);

// The same records as a server journal's local copy, written once.
struct CopyFixture {
    QByteArray identity = "host=zvq-db port=5432 dbname=zvq user=bench";
    QString path = fixture().dir.path() + QStringLiteral("/copy");
    qint64 fileBytes = 0;
    CopyFixture() {
        Journal j(fixture().datapath);
        j.readFile();
        JournalSnapshot s;
        s.instance = "bench";
        s.table = j.table();
        for (qint64 i = 0; i < s.table.count(); ++i) {
            s.positions.push_back(i + 1);
            s.versions.push_back(1);
        }
        writeJournalCopy(path, identity, s);
        fileBytes = QFileInfo(path).size();
    }
};

CopyFixture& copyFixture() {
    static CopyFixture f;
    return f;
}

// Opening the program on a server journal: its local copy read whole and checked, into
// memory the process never used before.
void BM_copyread(benchmark::State& state) {
    CopyFixture& f = copyFixture();
    for (auto _ : state) {
        const std::optional<JournalSnapshot> s = readJournalCopy(f.path, f.identity);
        if (!s || s->table.count() != bench::kRecords)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(s->table.count());
    }
    state.counters["file_MB"] = double(f.fileBytes) / 1e6;
}
BENCHMARK(BM_copyread)->Unit(benchmark::kMillisecond);

// Beside it, the same records read from "Journal.dat" the way the file journal reads them
// (one read into fresh memory, one parse), without the lock the shared file needs.
void BM_copyread_journalfile(benchmark::State& state) {
    const QString path = Journal(fixture().datapath).filePath();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            state.SkipWithError("open failed");
        QByteArray bytes = largeBuffer(file.size() + kJournalFields);
        bytes.resize(file.size());
        if (file.read(bytes.data(), bytes.size()) != bytes.size())
            state.SkipWithError("read failed");
        const JournalTable t = JournalTable::fromBytes(std::move(bytes));
        if (t.count() != bench::kRecords)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(t.count());
    }
    state.counters["file_MB"] = double(fixture().fileBytes) / 1e6;
}
BENCHMARK(BM_copyread_journalfile)->Unit(benchmark::kMillisecond);

// Building the view as the search does after a pause in typing.
void BM_journalViewSearch(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.readFile();
    const JournalFilter filter{{}, {}, QStringLiteral("ива")};
    qsizetype shown = 0;
    for (auto _ : state) {
        const JournalView v = filteredView(j.table(), filter, 2024);
        shown = qsizetype(v.size());
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_journalViewSearch)->Unit(benchmark::kMillisecond);

void BM_journalViewPeriodAndSearch(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.readFile();
    const JournalFilter filter{QDate(2017, 1, 1), QDate(2019, 12, 31), QStringLiteral("северная")};
    qsizetype shown = 0;
    for (auto _ : state) {
        const JournalView v = filteredView(j.table(), filter, 2024);
        shown = qsizetype(v.size());
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_journalViewPeriodAndSearch)->Unit(benchmark::kMillisecond);

// One screen of the grid: 30 rows of seven cells.
void BM_journalCellScreen(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.readFile();
    for (auto _ : state)
        for (qsizetype i = bench::kRecords - 30; i < bench::kRecords; ++i)
            for (int c = 0; c < kJournalColumns; ++c)
                benchmark::DoNotOptimize(journalCellText(j.table(), c, i));
}
BENCHMARK(BM_journalCellScreen)->Unit(benchmark::kMicrosecond);

// The bytes this process has handed to write() or taken from read() so far (the kernel's
// counts, so the lock files and everything else an operation costs are included).
qint64 ioCount(QByteArrayView key) {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toLongLong();
    return 0;
}
qint64 bytesWritten() {
    return ioCount("wchar:");
}
qint64 bytesRead() {
    return ioCount("rchar:");
}

// Adding one record to the unchanged journal: lock, stamp, write the record in place.
void BM_add(benchmark::State& state) {
    Journal j(fixture().datapath);
    j.readFile();
    QRandomGenerator g(1);
    const qint64 before = bytesWritten();
    for (auto _ : state) {
        const JournalResult r = j.append(bench::permit(g, bench::kRecords));
        if (r != JournalResult::Done)
            state.SkipWithError("write failed");
    }
    state.counters["bytes_written"] =
        benchmark::Counter(double(bytesWritten() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_add)->Unit(benchmark::kMillisecond)->Iterations(10);

// A second workstation catching up after another one added a permit: with `wholeRead`
// set, as a workstation of the earlier version did, by reading the whole file again;
// otherwise by reading only the bytes added, which the change log in the lock file names.
void BM_catchUpAfterOneAdd(benchmark::State& state) {
    const bool wholeRead = state.range(0) != 0;
    Journal writer(fixture().datapath);
    Journal follower(fixture().datapath);
    writer.readFile();
    follower.readFile();
    QRandomGenerator g(2);
    qint64 read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (writer.append(bench::permit(g, bench::kRecords)) != JournalResult::Done)
            state.SkipWithError("add failed");
        const qint64 before = bytesRead();
        state.ResumeTiming();
        const JournalResult r = wholeRead ? follower.readFile() : follower.reload();
        state.PauseTiming();
        read += bytesRead() - before;
        if (r != JournalResult::Done || follower.table().count() != writer.table().count())
            state.SkipWithError("the follower did not catch up");
        state.ResumeTiming();
    }
    state.counters["bytes_read"] = benchmark::Counter(double(read), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_catchUpAfterOneAdd)->ArgName("whole_read")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
