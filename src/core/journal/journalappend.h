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
//   Joining: about to write the record's first three bytes over the old end mark;
//   Joined: written (the new journal);
//   JoinedDurable: on the disk;
//   Closed: the file closed, which is where a network share reports a write its server
//           refused.
// A failure after the join leaves it open whether the record is in the journal: the file
// is then opened again and read back at the record's place (ReadBack) to say which.
enum class AppendStep { Tail, TailDurable, Joining, Joined, JoinedDurable, Closed, ReadBack };

struct AppendResult {
    enum class Outcome {
        Done,       // the record is in the file
        NotInPlace, // no end mark at `recordsEnd`: not the file the caller knows; nothing written
        Failed,     // the record is not in the journal; the old journal is whole. `error` says why
        Unknown,    // it could not be told whether the record is in the journal; `error` says why
    };
    Outcome outcome = Outcome::Done;
    int error = 0; // the system's error, for Failed and Unknown
    bool operator==(Outcome o) const { return outcome == o; }
};

// What a test makes happen at a step: the writer stops there as a killed one would, or the
// step's system call reports `error` (after it took effect; at Joining and ReadBack, instead
// of taking effect).
struct AppendFault {
    bool stop = false;
    int error = 0;
};
using AppendHook = std::function<AppendFault(AppendStep)>;

// `record` is the record as the file stores it (at least three bytes: 107 length bytes);
// `recordsEnd` the length of the records the file holds now.
AppendResult appendInPlace(const QString& path, qsizetype recordsEnd, QByteArrayView record,
                           qsizetype zeros, const AppendHook& hook = {});

} // namespace zvq
