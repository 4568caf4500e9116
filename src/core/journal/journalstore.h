#pragma once

#include "core/base/waitclock.h"
#include "core/journal/journaltable.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zvq {

class FileLock;

enum class JournalResult {
    Done,      // the table now holds what the file holds (read, written or converted)
    Unchanged, // nothing to read, or the change decided to write nothing
    Missing,   // there is no "Journal.dat"; nothing was done
    Empty,     // convertlog: the legacy journal held no records (an empty journal was made)
    TimedOut,  // the file stayed locked or unreachable: show journalTimeoutText()
};

// How long the journal waits for a file that another workstation holds.
inline constexpr std::chrono::milliseconds kLogTimeout{8640};

// The message shown (caption "Ошибка", warning icon) when an operation timed out.
QString journalTimeoutText();

// The shared journal "Journal.dat" in the working folder and this program's copy of it.
//
// Several workstations use one file. Each keeps the whole journal in memory and rewrites
// the whole file for every change; before a change it re-reads the file when its stamp
// (last-write time and size) differs from the one this copy was read or written at.
// Beyond that the file is kept safe in two ways:
// - every write goes to a new file in the same folder that then replaces "Journal.dat" in
//   one rename, so a reader sees the old or the new journal whole, and a writer that
//   dies half-way leaves the old one in place;
// - "Journal.lock" beside it carries an advisory lock: a change holds it exclusively from
//   its stamp check to the end of its write, so a change made by another workstation in
//   that time cannot be overwritten; readers hold it shared. Each writer also leaves a
//   random mark in it, so a change is noticed even when the file's time and size happen
//   to come out the same as before (coarse file times on network shares).
// While the file is busy, each wait is retried with growing pauses (see Patience) until
// the time-out.
class Journal {
public:
    explicit Journal(const QString& datapath = {});

    // The working folder, ending with '/'.
    void setDatapath(const QString& datapath) { datapath_ = datapath; }
    QString filePath() const { return datapath_ + QStringLiteral("Journal.dat"); }
    QString legacyPath() const { return datapath_ + QStringLiteral("Journ.dat"); }
    QString lockPath() const { return datapath_ + QStringLiteral("Journal.lock"); }
    // The clock the time-out (kLogTimeout) is measured by; tests give one whose pauses
    // take no time.
    void setClock(WaitClock clock) { clock_ = std::move(clock); }

    // Runs the steps that may block for long: the waits for a file another workstation
    // holds, and the reading and writing of the whole file. A step never touches the
    // table, so it may run on another thread while the caller goes on with its events
    // (runOffThread); the runner returns once the step has finished. A read lends the
    // table's memory to its step: the table is empty until the step has ended. By default
    // a step runs in place.
    using BlockingRunner = std::function<void(const std::function<void()>& step)>;
    void setBlockingRunner(BlockingRunner runner) { runner_ = std::move(runner); }

    const JournalTable& table() const { return table_; }
    // Grows whenever the table may have changed: a view built on the table is out of date
    // when the revision it was built at differs.
    quint64 revision() const { return revision_; }

    // The stamp of "Journal.dat" from its directory entry, -1 when there is none: the
    // wrap-around sum of the low and high words of its last-write time and of its size.
    qint32 journalStamp() const;

    // Reads the file into the table. Missing leaves the table as it was; TimedOut leaves
    // it empty, and then nothing is written until a read succeeds.
    JournalResult readFile();
    // Reads the file only when it changed since this copy last saw it ("Обновить журнал
    // из файла"); no file counts as no change.
    JournalResult reload();
    // Once, while there is no "Journal.dat": makes it from the legacy "Journ.dat", which
    // stays as it is. Done also when there is nothing to convert.
    JournalResult convertlog();

    // Every change of the journal: under the writer lock, re-read the file if it changed,
    // apply `change` to the fresh table, and write the table unless `change` returns
    // false. Missing: the journal this copy knew is gone (nothing done, nothing shown).
    // When the write times out the change stays in the table only.
    using Change = std::function<bool(JournalTable&)>;
    JournalResult update(const Change& change);
    // Adds a record the way update does, but writes only the record into the file (see
    // appendInPlace) instead of the whole journal; a file that does not end where this
    // copy expects is rewritten whole.
    JournalResult append(const JournalRecord& record);

    // A new record identifier: "ddmmyyhhnnzzz" of the local time, then seven random
    // capitals "A".."Y".
    static QString newRecordId();

private:
    struct Stamp {
        qint32 stamp = -1;
        quint64 mark = 0; // the last writer's mark in the lock file
        bool operator==(const Stamp& o) const {
            return stamp == o.stamp && (stamp == -1 || mark == o.mark);
        }
    };
    enum class Wait { Shared, Exclusive };
    void blocking(const std::function<void()>& step) const;
    bool acquire(FileLock& lock, Wait mode) const;
    std::optional<Stamp> lockAndStamp(FileLock& lock, Wait mode) const;
    Stamp stampNow(const FileLock& lock) const;
    JournalResult readFile(const Stamp& seen);
    // Takes the writer lock and brings the table up to the file, then lets `write` change
    // the table and write it (with the lock and the last writer's mark).
    JournalResult underWriterLock(const std::function<JournalResult(FileLock&, quint64)>& write);
    JournalResult writeFile(FileLock& lock, quint64 previousMark);
    JournalResult appendFile(FileLock& lock, quint64 previousMark, qsizetype recordsEnd);
    void forget();

    QString datapath_;
    WaitClock clock_ = WaitClock::system();
    BlockingRunner runner_;
    JournalTable table_;
    quint64 revision_ = 0;
    // The stamp of the file the table was last read from or written to. Empty after a
    // failed read: the table holds nothing the file does, so no write may follow.
    std::optional<Stamp> last_ = Stamp{};
};

} // namespace zvq
