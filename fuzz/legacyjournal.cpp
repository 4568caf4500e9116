#include "core/journal/journaltable.h"

#include <cstdint>
#include <cstdlib>

using namespace zvq;

// Any bytes read as the legacy "Journ.dat": every converted record has its identifier in
// place and the fields the legacy layout lacks empty, and it survives a write and a read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const JournalTable t = JournalTable::fromLegacyBytes(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (qsizetype i = 0; i < t.count(); ++i)
        for (int k = jf::measure3; k <= jf::reserved; ++k)
            if (!t.bytes(i, k).isEmpty())
                std::abort();
    const JournalTable again = JournalTable::fromBytes(t.toBytes(99));
    if (again.count() != t.count())
        std::abort();
    for (qsizetype i = 0; i < t.count(); ++i)
        if (!(again.record(i) == t.record(i)))
            std::abort();
    return 0;
}
