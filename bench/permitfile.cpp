// Reading a permit file as large as the reader takes (16 MB), in the shapes a damaged or
// hostile file can have, beside an ordinary permit. Every shape must read well under a
// second: the profile is indexed once, not scanned once per key.
#include "core/permit/permitfile.h"
#include "core/base/profile.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kLimit = zvq::ProfileFile::kMaxBytes;

QByteArray ordinary() {
    QByteArray ini = "[main]\r\nversion=QZ\r\nnum=157\r\ndtp1=14.12.2026\r\ndtp2=15.12.2026\r\n";
    for (int i = 1; i <= 23; ++i)
        ini += "cbmer01" + QByteArray::number(100 + i).right(2) + "=\xcf\xd1 110 \xea\xc2\r\n";
    return ini;
}

// Fills the file to the reader's limit with `line(i)`, after a [main] header.
template <typename Line> QByteArray filled(Line line) {
    QByteArray ini = "[main]\r\n";
    ini.reserve(kLimit + 64);
    for (qsizetype i = 0; ini.size() < kLimit; ++i)
        ini += line(i);
    ini.truncate(kLimit);
    return ini;
}

const QByteArray& shape(int n) {
    static const QByteArray shapes[] = {
        ordinary(),
        // Distinct unknown keys: the index holds one entry per line.
        filled([](qsizetype i) { return "k" + QByteArray::number(i) + "=v\r\n"; }),
        // The same key again and again: the first wins.
        filled([](qsizetype) { return QByteArray("cbmain03=value\r\n"); }),
        // Blank lines only.
        filled([](qsizetype) { return QByteArray("\n"); }),
        // A section header per line.
        filled([](qsizetype i) { return "[s" + QByteArray::number(i) + "]\n"; }),
        // One value of 16 MB: the list of the keys whose values hold line breaks.
        "[main]\r\nmultiline=" + QByteArray("a,").repeated(kLimit / 2 - 10),
    };
    return shapes[n];
}

void BM_ReadPermit16MB(benchmark::State& state) {
    const QByteArray& bytes = shape(int(state.range(0)));
    for (auto _ : state) {
        zvq::ProfileFile ini;
        ini.setBytes(bytes);
        benchmark::DoNotOptimize(zvq::readpermit(ini, QDate(2026, 12, 12)));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadPermit16MB)
    ->ArgName("shape")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

// Saving a permit over such a file: every key written goes through the same index.
void BM_SavePermitOver16MB(benchmark::State& state) {
    const QByteArray& bytes = shape(int(state.range(0)));
    const zvq::Permit permit(QDate(2026, 12, 12));
    for (auto _ : state) {
        zvq::ProfileFile ini;
        ini.setBytes(bytes);
        for (int k = 0; k < 130; ++k)
            ini.writeString(u"main", QStringLiteral("cbkey%1").arg(k), QStringLiteral("value"));
        benchmark::DoNotOptimize(ini.bytes());
    }
}
BENCHMARK(BM_SavePermitOver16MB)
    ->ArgName("shape")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
