// The journal on a PostgreSQL server started for the benchmark (a local socket): a cold
// open of 65,536 records into the view, an open from this workstation's copy of them, one
// add, edit and delete, and the time an addition takes to reach another copy by
// announcement. bench_journal's BM_add is the file journal's add on the same number of
// records, and BM_read_file its read of them, for comparison.
#include "journalfixture.h"

#include "core/journal/pgconnection.h"
#include "core/journal/serverjournal.h"
#include "core/journal/serverschema.h"

#include "support/privatepostgres.h"
#include "support/throttledlink.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace zvq;

namespace {

struct Fixture {
    test::PrivatePostgres server;
    QString conninfo;
    QString error;
    QTemporaryDir cache; // where the workstation's copies go
    Fixture() {
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        if (!server.error().isEmpty()) {
            error = server.error();
            return;
        }
        conninfo = server.createDatabase(QStringLiteral("bench"));
        QRandomGenerator g(1);
        JournalTable records;
        for (int i = 0; i < bench::kRecords; ++i)
            records.append(bench::permit(g, i));
        ServerJournal j(conninfo);
        ServerJournal::AppendRefusal refused;
        if (const JournalAnswer a = j.appendAll(records, false, &refused); !a.done())
            error = a.reason;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Runs the event loop until the journal's next catch-up with the server is in.
void untilCaughtUp(ServerJournal& j) {
    QEventLoop loop;
    QObject::connect(&j, &ServerJournal::changed, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ready(benchmark::State& state) {
    if (fixture().error.isEmpty())
        return true;
    state.SkipWithError(fixture().error.toStdString().c_str());
    return false;
}

// A cold open: connecting, every record read in one COPY into the table, and the view
// built over it.
void BM_server_load_view(benchmark::State& state) {
    if (!ready(state))
        return;
    qsizetype records = 0;
    for (auto _ : state) {
        ServerJournal j(fixture().conninfo);
        if (!j.open().done()) {
            state.SkipWithError("load failed");
            break;
        }
        const JournalView view = filteredView(j.table(), {}, 2024);
        benchmark::DoNotOptimize(view.size());
        records = j.table().count();
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_server_load_view)->Unit(benchmark::kMillisecond)->Iterations(5);

// A following journal shows the copy this workstation kept: from open() until the records
// are in the table, then until the catch-up with the server (nothing changed) is in.
void BM_server_open_from_copy(benchmark::State& state) {
    if (!ready(state))
        return;
    {
        ServerJournal first(fixture().conninfo);
        first.setFollowing(true);
        first.open();
        untilCaughtUp(first);
    } // the copy is written as it closes
    for (auto _ : state) {
        auto j = std::make_unique<ServerJournal>(fixture().conninfo);
        j->setFollowing(true);
        if (!j->open().done() || j->loading() || j->table().count() != bench::kRecords) {
            state.SkipWithError("no copy");
            break;
        }
        state.PauseTiming();
        untilCaughtUp(*j);
        j.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_server_open_from_copy)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_server_catch_up_unchanged(benchmark::State& state) {
    if (!ready(state))
        return;
    ServerJournal j(fixture().conninfo);
    j.setFollowing(true);
    j.open();
    untilCaughtUp(j);
    for (auto _ : state) {
        j.reload();
        untilCaughtUp(j);
    }
}
BENCHMARK(BM_server_catch_up_unchanged)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The floor under the load: the same COPY with the rows thrown away as they arrive.
void BM_server_copy_only(benchmark::State& state) {
    if (!ready(state))
        return;
    PgConnection c;
    if (!c.connect(fixture().conninfo.toUtf8(), {}, std::chrono::seconds(10))) {
        state.SkipWithError("connect failed");
        return;
    }
    for (auto _ : state) {
        qint64 bytes = 0;
        const PgResult r = c.copyOut("COPY (" + selectJournalRows() + ") TO STDOUT",
                                     PgConnection::Clock::now() + std::chrono::seconds(60),
                                     std::chrono::seconds(10), [&](const char*, int size) {
                                         bytes += size;
                                         return true;
                                     });
        if (!r.ok())
            state.SkipWithError("copy failed");
        state.counters["MB"] = double(bytes) / 1e6;
    }
}
BENCHMARK(BM_server_copy_only)->Unit(benchmark::kMillisecond)->Iterations(5);

// A cold open through a link of 2 MB/s, as the window does it: the load in the background
// with progress reported, while the window's event loop keeps turning. Counted: the
// progress reports, and the longest the event loop went without turning.
void BM_server_cold_open_2MBps(benchmark::State& state) {
    if (!ready(state))
        return;
    const test::ThrottledLink link(fixture().conninfo, 2000000);
    for (auto _ : state) {
        QTemporaryDir noCopy; // a first run on this workstation
        qputenv("XDG_CACHE_HOME", noCopy.path().toUtf8());
        ServerJournal j(link.conninfo());
        j.setFollowing(true);
        int reports = 0;
        QObject::connect(&j, &ServerJournal::loadProgress, [&] { ++reports; });
        QElapsedTimer turn;
        qint64 longest = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, turn.restart());
        });
        ticks.start(10);
        turn.start();
        j.open();
        untilCaughtUp(j);
        state.counters["records"] = double(j.table().count());
        state.counters["progress_reports"] = reports;
        state.counters["longest_stall_ms"] = double(longest);
        qputenv("XDG_CACHE_HOME", fixture().cache.path().toUtf8());
    }
}
BENCHMARK(BM_server_cold_open_2MBps)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_server_add(benchmark::State& state) {
    if (!ready(state))
        return;
    ServerJournal j(fixture().conninfo);
    j.open();
    QRandomGenerator g(2);
    for (auto _ : state) {
        JournalRecord r = bench::permit(g, 1);
        if (const JournalAnswer a = j.add(r); !a.done())
            state.SkipWithError(a.reason.toStdString().c_str());
    }
}
BENCHMARK(BM_server_add)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_server_edit(benchmark::State& state) {
    if (!ready(state))
        return;
    ServerJournal j(fixture().conninfo);
    j.open();
    const qsizetype last = j.table().count() - 1;
    const QString id = j.table().field(last, jf::id);
    RecordEdit shown = recordEdit(j.table(), last, QDate(2024, 6, 1));
    int n = 0;
    for (auto _ : state) {
        RecordEdit edited = shown;
        edited.number = QString::number(++n);
        if (!j.edit(id, edited, shown).done())
            state.SkipWithError("edit failed");
        shown = edited;
    }
}
BENCHMARK(BM_server_edit)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_server_delete(benchmark::State& state) {
    if (!ready(state))
        return;
    ServerJournal j(fixture().conninfo);
    j.open();
    QRandomGenerator g(3);
    for (auto _ : state) {
        state.PauseTiming();
        JournalRecord r = bench::permit(g, 1);
        j.add(r);
        state.ResumeTiming();
        if (!j.remove(r.field(jf::id)).done())
            state.SkipWithError("delete failed");
    }
}
BENCHMARK(BM_server_delete)->Unit(benchmark::kMillisecond)->Iterations(50);

// From the start of an add by one copy until another copy that listens has the record in
// its table.
void BM_server_notification(benchmark::State& state) {
    if (!ready(state))
        return;
    ServerJournal writer(fixture().conninfo);
    ServerJournal reader(fixture().conninfo);
    reader.setFollowing(true);
    writer.open();
    reader.open();
    untilCaughtUp(reader);
    QRandomGenerator g(4);
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&reader, &ServerJournal::changed, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        const qsizetype before = reader.table().count();
        JournalRecord r = bench::permit(g, 1);
        writer.add(r);
        // The writer's wait paints the window, and may have let the reader catch up already.
        if (reader.table().count() != before + 1)
            loop.exec();
        if (reader.table().count() != before + 1)
            state.SkipWithError("no announcement within 5 s");
    }
}
BENCHMARK(BM_server_notification)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
