/*
 * Keeps a bounded list of additions to the journal and stores it at kOffset in the lock file. add
 * drops the oldest entry once kCapacity are held. reach starts at the entry whose before-state
 * matches a copy's end and checksum, then follows a chain of entries up to the one whose markAfter
 * is the current mark. toBytes and fromBytes use a header of magic and little-endian count, then
 * five 64-bit values per entry. read and write move those bytes through the FileLock.
 */
#include "core/journal/journalchangelog.h"

#include "core/base/filelock.h"

#include <QtEndian>

namespace zvq {
namespace {

// After the writers' 8-byte mark, which earlier versions of the program write alone.
constexpr qint64 kOffset = 8;
constexpr char kMagic[8] = {'Z', 'V', 'Q', 'A', 'P', 'P', 'N', 'D'};
constexpr qsizetype kHeader = 8 + 4;
constexpr qsizetype kEntrySize = 5 * 8;
// 12 + 16 × 40 = 652 bytes, the most read from the lock.
constexpr qsizetype kMostBytes = kHeader + JournalChangeLog::kCapacity * kEntrySize;

} // namespace

void JournalChangeLog::add(const Entry& e) {
    // With 16 entries held, adding a 17th removes the first.
    if (int(entries_.size()) == kCapacity)
        entries_.erase(entries_.begin());
    entries_.push_back(e);
}

std::optional<JournalChangeLog::Reach> JournalChangeLog::reach(quint64 end, quint64 checksum,
                                                               quint64 mark) const {
    std::optional<Reach> at;
    for (const Entry& e : entries_) {
        if (!at) {
            // Entries before the copy's state are skipped.
            if (e.endBefore != end || e.checksumBefore != checksum)
                continue;
        } else if (e.endBefore != at->end || e.checksumBefore != at->checksum) {
            return std::nullopt; // another change came between two additions
        }
        at = Reach{e.endAfter, e.checksumAfter};
        // Copy at end 100, checksum A; entries 100/A→150/B (mark 5) and 150/B→200/C (mark 6); with
        // mark 6 the result is {200, C}. A mark no entry reaches gives nullopt.
        if (e.markAfter == mark)
            return at;
    }
    return std::nullopt;
}

QByteArray JournalChangeLog::toBytes() const {
    QByteArray out(kMagic, sizeof kMagic);
    char n[4];
    qToLittleEndian(quint32(entries_.size()), n);
    out.append(n, 4);
    for (const Entry& e : entries_)
        for (quint64 v : {e.markAfter, e.endBefore, e.checksumBefore, e.endAfter, e.checksumAfter}) {
            char b[8];
            qToLittleEndian(v, b);
            out.append(b, 8);
        }
    return out;
}

JournalChangeLog JournalChangeLog::fromBytes(const QByteArray& bytes) {
    JournalChangeLog log;
    if (bytes.size() < kHeader || !bytes.startsWith(QByteArrayView(kMagic, sizeof kMagic)))
        return log;
    const quint32 n = qFromLittleEndian<quint32>(bytes.constData() + 8);
    // A count above capacity or too few bytes gives an empty log, never a partial one.
    if (n > quint32(kCapacity) || bytes.size() < kHeader + qsizetype(n) * kEntrySize)
        return log;
    const char* p = bytes.constData() + kHeader;
    for (quint32 i = 0; i < n; ++i, p += kEntrySize) {
        Entry e;
        e.markAfter = qFromLittleEndian<quint64>(p);
        e.endBefore = qFromLittleEndian<quint64>(p + 8);
        e.checksumBefore = qFromLittleEndian<quint64>(p + 16);
        e.endAfter = qFromLittleEndian<quint64>(p + 24);
        e.checksumAfter = qFromLittleEndian<quint64>(p + 32);
        log.entries_.push_back(e);
    }
    return log;
}

JournalChangeLog JournalChangeLog::read(const FileLock& lock) {
    return fromBytes(lock.read(kOffset, kMostBytes));
}

bool JournalChangeLog::write(FileLock& lock) const {
    return lock.write(kOffset, toBytes());
}

} // namespace zvq
