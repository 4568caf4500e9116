#include "core/journal/journalstore.h"

#include "core/base/creationlock.h"
#include "core/base/fileio.h"
#include "core/base/filelock.h"
#include "core/base/filestamp.h"
#include "core/base/largebuffer.h"
#include "core/base/patience.h"
#include "core/base/savefile.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvq {
namespace {

struct Whole {
    JournalResult result = JournalResult::Done;
    QByteArray bytes;
};

// Reads a file to its end, trying again while it cannot be opened or read. The size the
// directory entry gives only sizes the buffer: a network share may report an old size
// for a while after another workstation's addition, and a read cut at it would take half
// a record for the journal's end. The buffer keeps room for completing a cut-off record,
// so that the table can be parsed in place, and for a few more records, so that the next
// read after another workstation's addition fits in the same memory: `reuse` is the
// memory of the table read before, used when it fits and is not much too large.
Whole readWhole(const QString& path, Patience patience, QByteArray reuse) {
    Whole w;
    QByteArray buf = std::move(reuse);
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        const int fd = openRegularFile(name, O_RDONLY);
        if (fd >= 0) {
            struct stat st {};
            const qint64 size = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
            const qint64 need = size + kJournalFields;
            if (buf.capacity() < need || buf.capacity() > 2 * need)
                buf = largeBuffer(need + size / 64);
            buf.resize(0);
            bool ok = true;
            for (;;) {
                if (buf.capacity() - buf.size() < 64 * 1024)
                    buf.reserve(buf.capacity() + std::max<qsizetype>(buf.capacity() / 2, 1 << 20));
                const qsizetype at = buf.size();
                buf.resize(buf.capacity());
                const ssize_t n = ::read(fd, buf.data() + at, size_t(buf.size() - at));
                buf.resize(at + std::max<ssize_t>(n, 0));
                if (n == 0)
                    break;
                if (n < 0 && errno != EINTR) {
                    ok = false;
                    break;
                }
            }
            ::close(fd);
            if (ok) {
                w.bytes = std::move(buf);
                return w;
            }
        } else if (errno == ENOENT) {
            w.result = JournalResult::Missing;
            return w;
        }
        if (!patience.pause()) {
            w.result = JournalResult::TimedOut;
            return w;
        }
    }
}

// Bytes [from, from + size) of a file, or nothing when the file holds fewer.
std::optional<QByteArray> readRange(const QString& path, qint64 from, qint64 size) {
    const int fd = openRegularFile(QFile::encodeName(path), O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    QByteArray out(qsizetype(size), '\0');
    const bool whole = preadAll(fd, out.data(), out.size(), from);
    ::close(fd);
    if (!whole)
        return std::nullopt;
    return out;
}

// The number of zero bytes after the terminator: P - 1 with P = 100 + three draws from
// 0..999. It makes two writes of the same journal differ in size, hence in stamp.
qsizetype tailZeros() {
    QRandomGenerator* g = QRandomGenerator::global();
    return 99 + g->bounded(1000) + g->bounded(1000) + g->bounded(1000);
}

// Tells the others that a write is under way: the pending mark, then the log as it will
// stand after the write. False, with errno set, when the lock file does not take them; the
// journal is then left alone, as a change the others cannot learn of may pass for none.
bool announceWrite(FileLock& lock, quint64 pending, const JournalChangeLog& after) {
    return lock.writeWord(pending) && after.write(lock);
}

// A writer's mark for the lock file: never 0 (no writer yet) nor one of `others`.
quint64 newMark(std::initializer_list<quint64> others) {
    for (;;) {
        const quint64 mark = QRandomGenerator::global()->generate64();
        if (mark != 0 && std::find(others.begin(), others.end(), mark) == others.end())
            return mark;
    }
}

// A failure that waiting will not mend: the folder is there, but full or not writable.
bool lasting(int error) {
    return error != 0 && error != ENOENT && error != ENOTDIR && !SaveResult(error, {}).mayPass();
}

// How long a lock on a network share whose holder's process ended on this machine is left
// before it is broken.
constexpr std::chrono::milliseconds kGoneGrace{1000};

// The most bytes a catch-up reads: the additions the change log can hold, each a record at
// its largest. Anything the lock file claims beyond that is not believed.
constexpr qint64 kMostAdded = JournalChangeLog::kCapacity * qint64(kJournalFields) * 256;

} // namespace

struct Journal::Writer {
    CreationLock busy;
    FileLock lock;
};

struct Journal::Locked {
    std::optional<Stamp> stamp;
    JournalResult failure = JournalResult::TimedOut;
    int error = 0;
    QString broke; // the holder whose left-behind lock was broken
};

QString journalTimeoutText() {
    return QStringLiteral("Время ожидания истекло. Проверьте доступность файла журнала!");
}

Journal::Journal(const QString& datapath) : datapath_(datapath) {}

void Journal::setDatapath(const QString& datapath) {
    if (datapath == datapath_)
        return;
    datapath_ = datapath;
    table_.clear();
    checksum_.reset();
    last_ = Stamp{};
    ++revision_;
}

qint32 Journal::journalStamp() const {
    const FileStamp s = fileStamp(filePath());
    if (!s.exists)
        return -1;
    const quint32 sum =
        quint32(s.writeTime) + quint32(s.writeTime >> 32) + quint32(s.size >> 32) + quint32(s.size);
    return qint32(sum);
}

// The advisory lock. A share that keeps no such locks (ENOLCK and the like) grants none:
// readers then rely on the journal being replaced whole or added to in order, and writers
// on "Journal.busy".
bool Journal::acquire(FileLock& lock, Wait mode) const {
    const FileLock::Mode m =
        mode == Wait::Shared ? FileLock::Mode::Shared : FileLock::Mode::Exclusive;
    Patience patience(kLogTimeout, clock_);
    for (;;) {
        switch (lock.tryLock(lockPath(), m)) {
        case FileLock::State::Locked:
        case FileLock::State::Unsupported:
            return true;
        case FileLock::State::Unavailable:
            // A reader may work in a folder it cannot write; a writer cannot.
            if (mode == Wait::Shared)
                return true;
            break;
        case FileLock::State::Busy:
            break;
        }
        if (!patience.pause())
            return false;
    }
}

// "Journal.busy" first, then the advisory lock: writers of this version wait for each
// other on the first, so none of them ever holds the second while waiting for the first.
Journal::Locked Journal::lockForWriting(Writer& w) const {
    Locked out;
    Patience patience(kLogTimeout, clock_);
    std::optional<CreationLock::Holder> first; // the holder found at the first busy attempt
    bool sameHolder = true;
    std::optional<std::pair<QByteArray, std::chrono::milliseconds>> gone; // a holder seen ended, since
    const std::chrono::milliseconds grace =
        CreationLock::writesMayArriveLate(datapath_) ? kGoneGrace : std::chrono::milliseconds(0);
    for (bool locked = false; !locked;) {
        switch (w.busy.tryLock(busyPath())) {
        case CreationLock::State::Locked:
            locked = true;
            continue;
        case CreationLock::State::Busy: {
            const CreationLock::Holder& h = *w.busy.holder();
            if (h.gone()) {
                // What the ended process had sent on its way may still reach a network share
                // after it ended: there it gets a moment first.
                if (!gone || gone->first != h.bytes)
                    gone.emplace(h.bytes, clock_.now());
                if (clock_.now() - gone->second >= grace &&
                    CreationLock::breakLeftBehind(busyPath(), h.bytes)) {
                    out.broke = h.describe();
                    gone.reset();
                    continue;
                }
            }
            if (!first)
                first = h;
            else if (first->bytes != h.bytes)
                sameHolder = false;
            break;
        }
        case CreationLock::State::Unavailable:
            if (lasting(w.busy.error())) {
                out.failure = JournalResult::Failed;
                out.error = w.busy.error();
                return out;
            }
            break;
        }
        if (!patience.pause()) {
            // The same holder for the whole wait: a writer takes moments, so this one died
            // or lost the share, unless it is a process of this machine that still runs.
            // Its lock is broken once, and the wait is over.
            if (first && sameHolder && !first->aliveHere() &&
                CreationLock::breakLeftBehind(busyPath(), first->bytes) &&
                w.busy.tryLock(busyPath()) == CreationLock::State::Locked) {
                out.broke = first->describe();
                break;
            }
            return out;
        }
    }
    if (!acquire(w.lock, Wait::Exclusive))
        return out;
    out.stamp = stampNow(w.lock);
    return out;
}

void Journal::blocking(const std::function<void()>& step) const {
    if (runner_)
        runner_(step);
    else
        step();
}

std::optional<Journal::Stamp> Journal::lockAndStamp(FileLock& lock, Wait mode) const {
    if (!acquire(lock, mode))
        return std::nullopt;
    return stampNow(lock);
}

Journal::Stamp Journal::stampNow(const FileLock& lock) const {
    return Stamp{journalStamp(), lock.readWord()};
}

void Journal::forget() {
    table_.clear();
    checksum_.reset();
    last_.reset();
    ++revision_;
}

JournalResult Journal::failed(JournalResult result, QString reason) {
    reason_ = std::move(reason);
    return result;
}

const Checksum& Journal::checksum() {
    if (!checksum_) {
        checksum_.emplace();
        for (qsizetype i = 0; i < table_.count(); ++i)
            checksum_->add(table_.encodedRecord(i));
    }
    return *checksum_;
}

// With the lock held. The stamp was taken before the file is opened: a change that slips
// in after it can only cause one more read later, never a missed one.
JournalResult Journal::readFile(const Stamp& seen) {
    if (seen.stamp == -1)
        return JournalResult::Missing;
    QByteArray memory = table_.release();
    forget();
    Whole w;
    blocking([&] { w = readWhole(filePath(), Patience(kLogTimeout, clock_), std::move(memory)); });
    if (w.result == JournalResult::TimedOut)
        return failed(w.result, journalTimeoutText());
    if (w.result != JournalResult::Done)
        return w.result;
    table_ = JournalTable::fromBytes(std::move(w.bytes));
    last_ = seen;
    ++revision_;
    return JournalResult::Done;
}

JournalResult Journal::catchUp(const Stamp& seen, const FileLock& lock) {
    if (seen.stamp != -1 && last_ && readAdded(seen, lock))
        return JournalResult::Done;
    return readFile(seen);
}

bool Journal::readAdded(const Stamp& seen, const FileLock& lock) {
    const JournalChangeLog log = JournalChangeLog::read(lock);
    if (log.entries().empty())
        return false;
    const qsizetype end = table_.encodedSize();
    const auto reach = log.reach(quint64(end), checksum().value(), seen.mark);
    if (!reach || reach->end < quint64(end) || reach->end - quint64(end) > quint64(kMostAdded))
        return false;
    const qint64 added = qint64(reach->end) - end;
    if (added > 0) {
        constexpr qint64 kMark = qint64(sizeof kJournalEndMark);
        std::optional<QByteArray> bytes;
        blocking([&] { bytes = readRange(filePath(), end, added + kMark); });
        if (!bytes || !bytes->endsWith(QByteArrayView(kJournalEndMark, kMark)))
            return false;
        bytes->chop(kMark);
        // The bytes must be exactly the ones the writers added: the file as a share
        // caches it can lag behind the lock file.
        Checksum after = checksum();
        after.add(*bytes);
        if (after.value() != reach->checksum || !table_.appendEncoded(*bytes))
            return false;
        checksum_ = std::move(after);
        ++revision_;
    }
    last_ = seen;
    return true;
}

// With the writer locks held. The mark goes into the lock file before the journal is
// replaced and changes again once it is: a reader that read in between sees the second
// change, and a writer that dies between costs the others one needless read.
JournalResult Journal::writeFile(Writer& w, quint64 previousMark) {
    const quint64 pending = newMark({previousMark});
    const quint64 mark = newMark({previousMark, pending});
    const QByteArray bytes = table_.isEmpty() ? QByteArray() : table_.toBytes(tailZeros());
    // The records moved: no chain of additions leads here, only what they are now.
    JournalChangeLog after;
    after.add(JournalChangeLog::state(mark, quint64(table_.encodedSize()), checksum().value()));
    SaveResult saved;
    bool held = true;
    std::optional<Stamp> written;
    blocking([&] {
        const JournalChangeLog before = JournalChangeLog::read(w.lock);
        held = retryWhileHeld(w, [&] {
            saved = announceWrite(w.lock, pending, after) ? saveFileAtomically(filePath(), bytes)
                                                          : SaveResult(errno, lockPath());
            return saved || !saved.mayPass();
        });
        if (held && saved) {
            w.lock.writeWord(mark);
            written = Stamp{journalStamp(), mark};
        } else {
            w.lock.writeWord(previousMark); // the file is as it was
            before.write(w.lock);
        }
    });
    if (!held)
        return failed(JournalResult::Failed,
                      QStringLiteral("Журнал не записан: другое рабочее место сочло запись "
                                     "прерванной и сняло её блокировку. Повторите действие."));
    if (!written)
        return failed(saved.mayPass() ? JournalResult::TimedOut : JournalResult::Failed,
                      saved.mayPass() ? journalTimeoutText() : saved.reason());
    last_ = *written;
    return JournalResult::Done;
}

bool Journal::retryWhileHeld(Writer& w, const std::function<bool()>& attempt) const {
    Patience patience(kLogTimeout, clock_);
    for (;;) {
        if (!w.busy.stillHeld())
            return false;
        if (attempt() || !patience.pause())
            return true;
    }
}

// As writeFile, for a table whose last record is new: only that record goes into the file,
// and the change log tells the others so.
std::optional<JournalResult> Journal::appendFile(Writer& w, quint64 previousMark, qsizetype recordsEnd,
                                                 const JournalChangeLog::Entry& entry) {
    const quint64 pending = newMark({previousMark});
    const quint64 mark = newMark({previousMark, pending});
    const QByteArray record = table_.encodedRecord(table_.count() - 1).toByteArray();
    AppendResult result;
    bool held = true;
    std::optional<Stamp> written;
    blocking([&] {
        const JournalChangeLog before = JournalChangeLog::read(w.lock);
        JournalChangeLog after = before;
        JournalChangeLog::Entry e = entry;
        e.markAfter = mark;
        after.add(e);
        held = retryWhileHeld(w, [&] {
            result = announceWrite(w.lock, pending, after)
                         ? appendInPlace(filePath(), recordsEnd, record, tailZeros(), appendHook_)
                         : AppendResult{AppendResult::Outcome::Failed, errno};
            return result.outcome != AppendResult::Outcome::Failed || !SaveResult(result.error, {}).mayPass();
        });
        if (held && result == AppendResult::Outcome::Done) {
            w.lock.writeWord(mark);
            written = Stamp{journalStamp(), mark};
        } else if (!held || result.outcome != AppendResult::Outcome::Unknown) {
            w.lock.writeWord(previousMark); // the file is as it was
            before.write(w.lock);
        }
        // Unknown keeps the pending mark, which no chain reaches: every copy reads the
        // file whole and so sees whatever it holds.
    });
    if (written) {
        last_ = *written;
        return JournalResult::Done;
    }
    table_.remove(table_.count() - 1);
    checksum_.reset();
    ++revision_;
    if (held && result == AppendResult::Outcome::NotInPlace)
        return std::nullopt;
    if (!held)
        return failed(JournalResult::Failed,
                      QStringLiteral("Наряд не добавлен в журнал: другое рабочее место сочло запись "
                                     "прерванной и сняло её блокировку. Повторите действие."));
    const QString why = SaveResult::fileWriteErrorText(result.error, filePath());
    if (result.outcome == AppendResult::Outcome::Unknown) {
        last_.reset(); // the next operation reads the file whole
        return failed(JournalResult::Unknown,
                      (why.isEmpty() ? QString() : why + QStringLiteral("\r\n")) +
                          QStringLiteral("Неизвестно, добавлен ли наряд в журнал: проверьте журнал "
                                         "(«Обновить» [F5]), когда файл журнала станет доступен."));
    }
    if (SaveResult(result.error, {}).mayPass())
        return failed(JournalResult::TimedOut, journalTimeoutText());
    return failed(JournalResult::Failed, why);
}

JournalResult Journal::readFile() {
    FileLock lock;
    std::optional<Stamp> now;
    blocking([&] { now = lockAndStamp(lock, Wait::Shared); });
    if (!now) {
        forget();
        return failed(JournalResult::TimedOut, journalTimeoutText());
    }
    return readFile(*now);
}

JournalResult Journal::reload() {
    FileLock lock;
    bool missing = false;
    std::optional<Stamp> now;
    blocking([&] {
        missing = journalStamp() == -1;
        if (!missing)
            now = lockAndStamp(lock, Wait::Shared);
    });
    if (missing)
        return JournalResult::Missing;
    if (!now) {
        forget();
        return failed(JournalResult::TimedOut, journalTimeoutText());
    }
    if (last_ && *now == *last_)
        return JournalResult::Unchanged;
    const quint64 before = revision_;
    const JournalResult r = catchUp(*now, lock);
    if (r == JournalResult::Done && !asLastWriterLeftIt(*now, lock))
        last_.reset(); // an older view of the file: the next reload reads it again
    return r == JournalResult::Done && revision_ == before ? JournalResult::Unchanged : r;
}

JournalResult Journal::underWriterLock(const std::function<JournalResult(Writer&, quint64)>& write) {
    notice_.clear();
    Writer w;
    Locked locked;
    blocking([&] { locked = lockForWriting(w); });
    if (!locked.broke.isEmpty())
        notice_ = QStringLiteral("Снята блокировка журнала, которую оставило %1.").arg(locked.broke);
    if (!locked.stamp)
        return failed(locked.failure, locked.failure == JournalResult::Failed
                                          ? SaveResult::fileWriteErrorText(locked.error, busyPath())
                                          : journalTimeoutText());
    if (!last_ || !(*locked.stamp == *last_)) {
        const JournalResult r = catchUp(*locked.stamp, w.lock);
        if (r != JournalResult::Done)
            return r;
    }
    // A change is made only to the journal as its last writer left it: a network share's
    // cache can give an older view of the file for a moment, and a change made to that
    // would write the older journal back.
    Patience patience(kLogTimeout, clock_);
    while (!asLastWriterLeftIt(*locked.stamp, w.lock)) {
        bool again = false;
        blocking([&] { again = patience.pause(); });
        if (!again) {
            forget();
            return failed(JournalResult::TimedOut, journalTimeoutText());
        }
        if (const JournalResult r = readFile(*locked.stamp); r != JournalResult::Done)
            return r;
    }
    ++revision_;
    return write(w, locked.stamp->mark);
}

bool Journal::asLastWriterLeftIt(const Stamp& seen, const FileLock& lock) {
    const std::optional<JournalChangeLog::Reach> state = JournalChangeLog::read(lock).current(seen.mark);
    return !state || (state->end == quint64(table_.encodedSize()) && state->checksum == checksum().value());
}

JournalResult Journal::update(const Change& change) {
    return underWriterLock([&](Writer& w, quint64 mark) {
        // What the file holds, for a write that does not happen: an edit or a delete
        // rewrites the whole file anyway, so one copy of the table costs little beside it.
        JournalTable before = table_;
        if (!change(table_))
            return JournalResult::Unchanged;
        checksum_.reset();
        const JournalResult r = writeFile(w, mark);
        if (r != JournalResult::Done) {
            table_ = std::move(before);
            ++revision_;
        }
        return r;
    });
}

JournalResult Journal::append(const JournalRecord& record) {
    return underWriterLock([&](Writer& w, quint64 mark) {
        for (int attempt = 0;; ++attempt) {
            const qsizetype recordsEnd = table_.encodedSize();
            // A journal without records is an empty file, with no end mark to write over;
            // one whose end mark is not where the records read whole end is damaged, and
            // is written anew.
            if (recordsEnd == 0 || attempt == 2) {
                table_.append(record);
                checksum_.reset();
                const JournalResult r = writeFile(w, mark);
                if (r != JournalResult::Done) {
                    table_.remove(table_.count() - 1);
                    checksum_.reset();
                    ++revision_;
                }
                return r;
            }
            JournalChangeLog::Entry e;
            e.endBefore = quint64(recordsEnd);
            e.checksumBefore = checksum().value();
            table_.append(record);
            checksum_->add(table_.encodedRecord(table_.count() - 1));
            e.endAfter = quint64(table_.encodedSize());
            e.checksumAfter = checksum_->value();
            if (const std::optional<JournalResult> r = appendFile(w, mark, recordsEnd, e))
                return *r;
            // The file does not end where this copy does: read it whole and try again.
            const JournalResult read = readFile(stampNow(w.lock));
            if (read != JournalResult::Done)
                return read;
        }
    });
}

JournalResult Journal::convertlog() {
    const auto nothingToDo = [this] { return !QFile::exists(legacyPath()) || journalStamp() != -1; };
    enum class Step { Nothing, Refused, Read } step = Step::Nothing;
    Writer w;
    Locked locked;
    Whole whole;
    notice_.clear();
    blocking([&] {
        if (nothingToDo())
            return;
        locked = lockForWriting(w);
        if (!locked.stamp) {
            step = Step::Refused;
            return;
        }
        if (nothingToDo()) // another workstation got there first
            return;
        step = Step::Read;
        whole = readWhole(legacyPath(), Patience(kLogTimeout, clock_), {});
    });
    if (!locked.broke.isEmpty())
        notice_ = QStringLiteral("Снята блокировка журнала, которую оставило %1.").arg(locked.broke);
    if (step == Step::Refused)
        return failed(locked.failure, locked.failure == JournalResult::Failed
                                          ? SaveResult::fileWriteErrorText(locked.error, busyPath())
                                          : journalTimeoutText());
    if (step == Step::Nothing)
        return JournalResult::Done;
    forget();
    if (whole.result == JournalResult::Missing)
        return JournalResult::Done;
    if (whole.result != JournalResult::Done)
        return failed(whole.result, journalTimeoutText());
    table_ = JournalTable::fromLegacyBytes(std::move(whole.bytes));
    ++revision_;
    const JournalResult r = writeFile(w, locked.stamp->mark);
    if (r != JournalResult::Done) {
        // Nothing was converted, and there is still no journal: the next visit tries again.
        table_.clear();
        last_ = Stamp{};
        ++revision_;
        return r;
    }
    return table_.isEmpty() ? JournalResult::Empty : JournalResult::Done;
}

QString Journal::newRecordId() {
    QString id = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyHHmmzzz"));
    for (int i = 0; i < 7; ++i)
        id += QChar(u'A' + QRandomGenerator::global()->bounded(25));
    return id;
}

} // namespace zvq
