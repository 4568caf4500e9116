#include "core/journal/journalcopy.h"

#include "common/fuzzinit.h"
#include "common/journalcopyidentity.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

using namespace zvq;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        __builtin_trap();
    return f.readAll();
}

// A copy that reads is what writing it gives byte for byte, and reads back the same.
void readAndWriteBack(const QByteArray& bytes) {
    const QByteArray identity(kFuzzJournalCopyIdentity);
    const QString in = fuzzScratch() + QStringLiteral("/in");
    const QString out = fuzzScratch() + QStringLiteral("/journals/out");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            __builtin_trap();
    }
    const std::optional<JournalSnapshot> s = readJournalCopy(in, identity);
    if (!s)
        return;
    const size_t n = size_t(s->table.count());
    if (s->positions.size() != n || s->versions.size() != n ||
        std::adjacent_find(s->positions.begin(), s->positions.end(), std::greater_equal<>()) !=
            s->positions.end())
        __builtin_trap();
    if (!writeJournalCopy(out, identity, *s).isEmpty() || fileBytes(out) != bytes)
        __builtin_trap();
    const std::optional<JournalSnapshot> again = readJournalCopy(out, identity);
    if (!again || again->instance != s->instance || again->syncMark != s->syncMark ||
        again->positions != s->positions || again->versions != s->versions ||
        again->table.count() != s->table.count() ||
        firstDifferentRecord(again->table, s->table) != -1)
        __builtin_trap();
}

} // namespace

// Any bytes as a server journal's local copy: as they are, and with the checksum they end
// in replaced by the one they would need, so that inputs get past it to the parts it guards.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readAndWriteBack(bytes);
    if (bytes.size() >= 8) {
        QByteArray sealed = bytes.chopped(8);
        char checksum[8];
        qToLittleEndian(journalCopyChecksum(sealed), checksum);
        readAndWriteBack(sealed + QByteArray(checksum, 8));
    }
    return 0;
}
