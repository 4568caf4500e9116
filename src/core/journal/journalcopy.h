#pragma once

#include "core/journal/journaltable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace zvq {

// What a workstation keeps of a server journal between runs.
struct JournalSnapshot {
    QByteArray instance;  // the server journal's own random identifier (the caller fills it)
    quint64 syncMark = 0; // the point up to which the copy is current (the caller's meaning)
    QDateTime currentAt;  // when the copy was last current with the server; null: unknown
    JournalTable table;   // the records in journal order
    std::vector<qint64> positions; // one per record, strictly increasing
    std::vector<qint64> versions;  // one per record
};

// The local copy of a server journal, kept so that the program opens the journal fast and
// can show it while the server is unreachable. One file, every number little-endian:
//
//   "ZVQJCOPY"                      8 bytes
//   format version                  u32 (kJournalCopyVersion)
//   identity size, instance size    u64 each
//   syncMark                        u64
//   currentAt                       i64: milliseconds since 1970 UTC, 0 when unknown
//   record count N                  u64
//   records' size R                 u64
//   identity, instance              their bytes
//   the records                     R bytes: each record as "Journal.dat" stores it, no end mark
//   positions, versions             N × i64 each
//   checksum                        u64: XXH3-64 (seed 0) of every byte before it
//
// The records come as one block in the journal file's encoding, so a read is a single
// parse of that block into the table, as reading "Journal.dat" is. The checksum is a fast
// non-cryptographic hash: it finds damage, not forgery — the file is the user's own.
inline constexpr quint32 kJournalCopyVersion = 2;

// Where the copy of the journal named by `identity` (which server cluster and database the
// journal lives in) lives: in the user's cache folder, under "zolvek/journals/", named by a
// digest of the identity so that no part of it shows in the name. Empty when the system
// names no cache folder. The identity is stored in the copy itself: it must hold no password.
QString journalCopyPath(const QByteArray& identity);

// Which copy a connection text (`address`, holding no password) led to last time, kept
// beside the copies so that a server out of reach at the start still finds its copy:
// where it is kept, and writing and reading it (the same care as for the copy; empty when
// there is none or it is not one of ours).
QString journalCopyAddressPath(const QByteArray& address);
QString writeJournalCopyAddress(const QString& path, const QByteArray& identity);
QByteArray readJournalCopyAddress(const QString& path);

// Writes the copy atomically (it completes or leaves the old file whole); missing folders
// are made owner-only, the copy's folder is closed to others (and refused when it is
// another user's or a link), and the file is readable by its owner
// alone, as it holds people's names. Whatever stands under the copy's name (a link, a
// FIFO) is replaced, never written through. Returns an empty string on success, else why
// it failed. A snapshot the copy could
// not give back as it is (counts that differ, positions not strictly increasing, a field
// that reads as the journal's end mark) is refused.
QString writeJournalCopy(const QString& path, const QByteArray& identity,
                         const JournalSnapshot& snapshot);

// Reads a copy written for this identity. Nothing for any file that is not a whole,
// undamaged copy written for this identity in this format version, whatever its bytes;
// nothing for anything but a regular file of this user (a link is not followed, a FIFO
// not waited for) or for a file with holes; the memory taken stays close to the bytes the
// file really holds.
std::optional<JournalSnapshot> readJournalCopy(const QString& path, const QByteArray& identity);

// The checksum a copy ends with, of the bytes before it; for building copies by hand.
quint64 journalCopyChecksum(QByteArrayView bytes);

} // namespace zvq
