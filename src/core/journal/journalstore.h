#pragma once

#include "core/base/checksum.h"
#include "core/base/waitclock.h"
#include "core/journal/journalappend.h"
#include "core/journal/journalchangelog.h"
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
    TimedOut,  // the file stayed locked or unreachable; nothing was done
    Failed,    // the file could not be written (a full disk, no right): nothing was done
    Unknown,   // an addition was written, but whether it reached the file is not known
};

// How long the journal waits for a file that another workstation holds.
inline constexpr std::chrono::milliseconds kLogTimeout{8640};

// The message shown (caption "Ошибка", warning icon) when an operation timed out.
QString journalTimeoutText();

// The shared journal "Journal.dat" in the working folder and this program's copy of it.
//
// Several workstations use one file; each keeps the whole journal in memory. An addition
// writes only the new record into the file (appendInPlace); an edit or a delete writes a
// new file that replaces "Journal.dat" in one rename, so a reader sees the old or the new
// journal whole, and a writer that dies half-way leaves the old one in place. An edit or a
// delete moves every record after it, so neither can be written in place without a risk
// that a writer stopped half-way leaves a journal that is neither the old nor the new one:
// they cost the whole file, for the writer and for every other workstation.
//
// Before a change, this copy is brought up to the file when the file's stamp (last-write
// time and size) or the last writer's mark differs from what it was read or written at.
// When every change since was an addition, only the added records are read (see
// JournalChangeLog); otherwise the whole file.
//
// Writers take turns through two locks beside the journal:
// - "Journal.busy", made by exclusive creation, which every share honours; it names its
//   holder, and a holder that died is broken at once on its own machine, elsewhere only
//   after another writer has waited the whole time-out for it (and says so);
// - "Journal.lock", an advisory lock, which earlier versions of this program take alone:
//   a writer holds it exclusively, a reader shared. It also carries each writer's random
//   mark, so that a change is noticed even when the file's time and size come out the same
//   as before (coarse file times on network shares), and the change log.
// While a lock is busy, each wait is retried with growing pauses (see Patience) until the
// time-out.
class Journal {
public:
    explicit Journal(const QString& datapath = {});

    // The working folder, ending with '/'. Another folder starts a copy of its own.
    void setDatapath(const QString& datapath);
    const QString& datapath() const { return datapath_; }
    QString filePath() const { return datapath_ + QStringLiteral("Journal.dat"); }
    QString legacyPath() const { return datapath_ + QStringLiteral("Journ.dat"); }
    QString lockPath() const { return datapath_ + QStringLiteral("Journal.lock"); }
    QString busyPath() const { return datapath_ + QStringLiteral("Journal.busy"); }
    // The clock the time-out (kLogTimeout) is measured by; tests give one whose pauses
    // take no time.
    void setClock(WaitClock clock) { clock_ = std::move(clock); }
    // What tests make happen at the steps of an addition written in place.
    void setAppendHook(AppendHook hook) { appendHook_ = std::move(hook); }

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

    // Every change of the journal: under the writer locks, bring the table up to the file,
    // apply `change` to the fresh table, and write the table unless `change` returns
    // false. Missing: the journal this copy knew is gone (nothing done, nothing shown).
    // When the write fails the table is what the file still holds.
    using Change = std::function<bool(JournalTable&)>;
    JournalResult update(const Change& change);
    // Adds a record the way update does, but writes only the record into the file (see
    // appendInPlace); a file that does not end where this copy expects is rewritten whole.
    // Unknown: the record may or may not be in the file; the table goes without it and
    // the next operation reads the file again.
    JournalResult append(const JournalRecord& record);

    // What to tell the user after TimedOut, Failed or Unknown: the time-out message, what
    // the system said (a full disk named as such), or that an addition must be checked.
    const QString& reason() const { return reason_; }
    // Said once after the operation that broke a lock another writer left behind: who
    // held it and since when. Empty otherwise.
    const QString& notice() const { return notice_; }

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
    struct Writer;
    struct Locked;
    enum class Wait { Shared, Exclusive };
    void blocking(const std::function<void()>& step) const;
    bool acquire(FileLock& lock, Wait mode) const;
    std::optional<Stamp> lockAndStamp(FileLock& lock, Wait mode) const;
    Locked lockForWriting(Writer& writer) const;
    Stamp stampNow(const FileLock& lock) const;
    JournalResult readFile(const Stamp& seen);
    // With a lock held: the table brought up to the file whose stamp is `seen`, by reading
    // only the records added since when it can.
    JournalResult catchUp(const Stamp& seen, const FileLock& lock);
    bool readAdded(const Stamp& seen, const FileLock& lock);
    // Takes the writer locks and brings the table up to the file, then lets `write` change
    // the table and write it (with the locks and the last writer's mark).
    JournalResult underWriterLock(const std::function<JournalResult(Writer&, quint64)>& write);
    JournalResult writeFile(Writer& writer, quint64 previousMark);
    // Runs `attempt` again while it fails with an error that may pass, up to the time-out,
    // each time only while the writer still holds "Journal.busy"; `attempt` says whether it
    // is over (written, or failed for good). False when the lock was taken away.
    bool retryWhileHeld(Writer& writer, const std::function<bool()>& attempt) const;
    // Nothing when the file does not end where the table does (nothing written, the table
    // as before).
    std::optional<JournalResult> appendFile(Writer& writer, quint64 previousMark, qsizetype recordsEnd,
                                            const JournalChangeLog::Entry& entry);
    // Whether the table is the journal as the writer that left the mark in `seen` left it;
    // true when that writer did not say.
    bool asLastWriterLeftIt(const Stamp& seen, const FileLock& lock);
    JournalResult failed(JournalResult result, QString reason);
    const Checksum& checksum();
    void forget();

    QString datapath_;
    WaitClock clock_ = WaitClock::system();
    BlockingRunner runner_;
    AppendHook appendHook_;
    JournalTable table_;
    // Of the table's records as the file holds them; made when first needed after a
    // change that was not an addition.
    std::optional<Checksum> checksum_;
    quint64 revision_ = 0;
    // The stamp of the file the table was last read from or written to. Empty after a
    // failed read: the table holds nothing the file does, so no write may follow.
    std::optional<Stamp> last_ = Stamp{};
    QString reason_;
    QString notice_;
};

} // namespace zvq
