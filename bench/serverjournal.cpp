// The journal on a PostgreSQL server started for the benchmark (a local socket): loading
// 65,536 records into the view, one add, edit and delete, and the time an addition takes
// to reach another copy by announcement. bench_journal's BM_add is the file journal's add
// on the same number of records, for comparison.
#include "journalfixture.h"

#include "core/journal/serverjournal.h"

#include "support/privatepostgres.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace zvq;

namespace {

struct Fixture {
    test::PrivatePostgres server;
    QString conninfo;
    QString error;
    Fixture() {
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
        if (j.appendAll(records, false, &refused) != JournalResult::Done)
            error = j.faultText();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

bool ready(benchmark::State& state) {
    if (fixture().error.isEmpty())
        return true;
    state.SkipWithError(fixture().error.toStdString().c_str());
    return false;
}

// Every record read in one COPY into the table, and the view built over it.
void BM_server_load_view(benchmark::State& state) {
    if (!ready(state))
        return;
    ServerJournal j(fixture().conninfo);
    for (auto _ : state) {
        if (j.reload() != JournalResult::Done) {
            state.SkipWithError("load failed");
            break;
        }
        const JournalView view = filteredView(j.table(), {}, 2024);
        benchmark::DoNotOptimize(view.size());
    }
    state.counters["records"] = double(j.table().count());
}
BENCHMARK(BM_server_load_view)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor under the load: the same COPY with the rows thrown away as they arrive.
void BM_server_copy_only(benchmark::State& state) {
    if (!ready(state))
        return;
    PgConnection c;
    if (!c.connect(fixture().conninfo.toUtf8(), {}, std::chrono::seconds(10))) {
        state.SkipWithError("connect failed");
        return;
    }
    QByteArray columns;
    for (int k = 0; k < kJournalFields; ++k)
        columns += (k ? ", " : "") + ServerJournal::columnName(k);
    for (auto _ : state) {
        qint64 bytes = 0;
        const PgResult r = c.copyOut("COPY (SELECT position, version, " + columns +
                                         " FROM journal) TO STDOUT",
                                     PgConnection::Clock::now() + std::chrono::seconds(60),
                                     std::chrono::seconds(10), [&](const char*, int size) { bytes += size; });
        if (!r.ok())
            state.SkipWithError("copy failed");
        state.counters["MB"] = double(bytes) / 1e6;
    }
}
BENCHMARK(BM_server_copy_only)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_server_add(benchmark::State& state) {
    if (!ready(state))
        return;
    ServerJournal j(fixture().conninfo);
    j.open();
    QRandomGenerator g(2);
    for (auto _ : state) {
        JournalRecord r = bench::permit(g, 1);
        if (j.add(r) != JournalResult::Done)
            state.SkipWithError("add failed");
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
        bool found = false;
        if (j.edit(id, edited, shown, &found) != JournalResult::Done || !found)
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
        if (j.remove(r.field(jf::id)) != JournalResult::Done)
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
    writer.open();
    reader.open();
    if (!reader.listen()) {
        state.SkipWithError("listen failed");
        return;
    }
    QRandomGenerator g(4);
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&reader, &ServerJournal::changed, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        const qsizetype before = reader.table().count();
        JournalRecord r = bench::permit(g, 1);
        writer.add(r);
        loop.exec();
        if (reader.table().count() != before + 1)
            state.SkipWithError("no announcement within 5 s");
    }
}
BENCHMARK(BM_server_notification)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
