/*
 * Times Windows-1251 conversion and profile lookup. The round trip decodes and re-encodes 64 KiB
 * cycling through bytes 0xC0 to 0xFF and reports bytes per second.
 */
#include "core/base/cp1251.h"
#include "core/base/profile.h"

#include <benchmark/benchmark.h>

// Text conversion sits under every file the program reads: books, permits, the journal.
static void BM_DecodeEncode(benchmark::State& state) {
    QByteArray bytes;
    for (int i = 0; i < 64 * 1024; ++i)
        bytes.append(char(0xC0 + i % 64));
    for (auto _ : state) {
        const QString text = zvq::cp1251::decode(bytes);
        benchmark::DoNotOptimize(zvq::cp1251::encode(text));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeEncode);

static void BM_ProfileRead(benchmark::State& state) {
    QByteArray ini = "[main]\r\n";
    for (int i = 0; i < 300; ++i)
        ini += "cbfield" + QByteArray::number(i) + "=значение поля\r\n";
    zvq::ProfileFile p;
    p.setBytes(ini);
    // Only readString is inside the loop; it asks for the last of the 300 keys written above.
    for (auto _ : state)
        benchmark::DoNotOptimize(p.readString(u"main", u"cbfield299"));
}
BENCHMARK(BM_ProfileRead);

BENCHMARK_MAIN();
