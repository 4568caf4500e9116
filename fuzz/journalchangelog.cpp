#include "core/journal/journalchangelog.h"

#include <cstdint>
#include <cstdlib>

using namespace zvq;

// Any bytes read from "Journal.lock" after the writers' mark as the change log: what reads
// is written back the same, and a chain is looked up from any place without reading
// outside the log.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const JournalChangeLog log = JournalChangeLog::fromBytes(bytes);
    if (int(log.entries().size()) > JournalChangeLog::kCapacity)
        std::abort();
    const JournalChangeLog again = JournalChangeLog::fromBytes(log.toBytes());
    if (again.entries().size() != log.entries().size())
        std::abort();
    for (const JournalChangeLog::Entry& e : log.entries()) {
        (void)log.reach(e.endBefore, e.checksumBefore, e.markAfter);
        (void)log.reach(e.endAfter, e.checksumAfter, e.markAfter);
        (void)log.current(e.markAfter);
    }
    return 0;
}
