#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace zvq {

class FileLock;

// The last additions to "Journal.dat", kept in "Journal.lock" after the writers' mark, so
// that a workstation whose copy is current up to one of them reads only the records added
// since, not the whole file again.
//
// Each entry says where the records ended and what they were (a checksum of the records as
// the file holds them) before and after one addition, and the mark its writer left. A copy
// that ends at the same place with the same checksum as an entry's "before" is the file
// as it was then; if entries from there follow one another up to the mark in the lock
// file now, every change since was an addition, and the bytes between the two ends are the
// records added. Any other change (an edit, a delete, a writer of an earlier version that
// only leaves its mark) breaks the chain, and the whole file is read as before.
class JournalChangeLog {
public:
    struct Entry {
        quint64 markAfter = 0;
        quint64 endBefore = 0;
        quint64 checksumBefore = 0;
        quint64 endAfter = 0;
        quint64 checksumAfter = 0;
    };
    // Where a copy can catch up to by reading the added bytes only.
    struct Reach {
        quint64 end = 0;
        quint64 checksum = 0;
    };
    // How many additions are kept: a workstation that missed more reads the whole file.
    static constexpr int kCapacity = 16;

    // Any bytes: what is not a log of ours is an empty log.
    static JournalChangeLog read(const FileLock& lock);
    bool write(FileLock& lock) const;

    void add(const Entry& e);
    void clear() { entries_.clear(); }
    const std::vector<Entry>& entries() const { return entries_; }

    std::optional<Reach> reach(quint64 end, quint64 checksum, quint64 mark) const;

    // The log as "Journal.lock" keeps it, after the mark.
    QByteArray toBytes() const;
    static JournalChangeLog fromBytes(const QByteArray& bytes);

private:
    std::vector<Entry> entries_;
};

} // namespace zvq
