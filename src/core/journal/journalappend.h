#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zvq {

// Adding one record to "Journal.dat" without rewriting it: on a journal of tens of
// megabytes on a network share, a rewrite takes seconds during which every other
// workstation waits on the lock. The file is the records, the end mark 06 07 06 and a zero
// tail; the new record takes the old end mark's place. The bytes go in in an order that
// leaves the old or the new journal whole wherever the writer is stopped, because readers
// stop at the first end mark:
//   Tail: the record from its fourth byte on, a new end mark and a new tail, written after
//         the old end mark, the file cut to its new length;
//   TailDurable: those bytes on the disk;
//   Joined: the record's first three bytes over the old end mark (the new journal);
//   JoinedDurable: on the disk.
enum class AppendStep { Tail, TailDurable, Joined, JoinedDurable };

enum class AppendResult {
    Done,       // the record is in the file
    NotInPlace, // no end mark at `recordsEnd`: not the file the caller knows; nothing written
    Failed,     // the file could not be opened or written; the old journal is whole
};

// `record` is the record as the file stores it (at least three bytes: 107 length bytes);
// `recordsEnd` the length of the records the file holds now. `proceed`, asked after each
// step, stops the append there when it returns false, as a killed writer would (tests).
AppendResult appendInPlace(const QString& path, qsizetype recordsEnd, QByteArrayView record,
                           qsizetype zeros,
                           const std::function<bool(AppendStep)>& proceed = {});

} // namespace zvq
