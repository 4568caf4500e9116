#include "core/journal/journalstore.h"

#include "core/base/filelock.h"
#include "core/base/filestamp.h"
#include "core/base/largebuffer.h"
#include "core/base/patience.h"
#include "core/base/savefile.h"
#include "core/journal/journalappend.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

namespace zvq {
namespace {

struct Whole {
    JournalResult result = JournalResult::Done;
    QByteArray bytes;
};

// Reads a whole file, trying again while it cannot be opened or read. The buffer keeps
// room for completing a cut-off record, so that the table can be parsed in place, and for
// a few more records, so that the next read after another workstation's addition fits in
// the same memory: `reuse` is the memory of the table read before, used when it fits and
// is not much too large.
Whole readWhole(const QString& path, Patience patience, QByteArray reuse) {
    Whole w;
    QByteArray buf = std::move(reuse);
    for (;;) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const qint64 size = f.size();
            const qint64 need = size + kJournalFields;
            if (buf.capacity() < need || buf.capacity() > 2 * need)
                buf = largeBuffer(need + size / 64);
            buf.resize(size);
            const qint64 got = size > 0 ? f.read(buf.data(), size) : 0;
            if (got >= 0) {
                buf.resize(got);
                w.bytes = std::move(buf);
                return w;
            }
        } else if (!f.exists()) {
            w.result = JournalResult::Missing;
            return w;
        }
        if (!patience.pause()) {
            w.result = JournalResult::TimedOut;
            return w;
        }
    }
}

// The number of zero bytes after the terminator: P - 1 with P = 100 + three draws from
// 0..999. It makes two writes of the same journal differ in size, hence in stamp.
qsizetype tailZeros() {
    QRandomGenerator* g = QRandomGenerator::global();
    return 99 + g->bounded(1000) + g->bounded(1000) + g->bounded(1000);
}

// A writer's mark for the lock file: never 0 (no writer yet) nor the last writer's.
quint64 newMark(quint64 previous) {
    quint64 mark = 0;
    while (mark == 0 || mark == previous)
        mark = QRandomGenerator::global()->generate64();
    return mark;
}

} // namespace

QString journalTimeoutText() {
    return QStringLiteral("Время ожидания истекло. Проверьте доступность файла журнала!");
}

Journal::Journal(const QString& datapath) : datapath_(datapath) {}

qint32 Journal::journalStamp() const {
    const FileStamp s = fileStamp(filePath());
    if (!s.exists)
        return -1;
    const quint32 sum =
        quint32(s.writeTime) + quint32(s.writeTime >> 32) + quint32(s.size >> 32) + quint32(s.size);
    return qint32(sum);
}

bool Journal::acquire(FileLock& lock, Wait mode) const {
    const FileLock::Mode m =
        mode == Wait::Shared ? FileLock::Mode::Shared : FileLock::Mode::Exclusive;
    Patience patience(kLogTimeout, clock_);
    for (;;) {
        switch (lock.tryLock(lockPath(), m)) {
        case FileLock::State::Locked:
            return true;
        case FileLock::State::Unsupported:
            // A share that keeps no locks: the file is still replaced whole, as without
            // the lock, only two simultaneous changes may no longer both survive.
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
    last_.reset();
    ++revision_;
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
    if (w.result != JournalResult::Done)
        return w.result;
    table_ = JournalTable::fromBytes(std::move(w.bytes));
    last_ = seen;
    ++revision_;
    return JournalResult::Done;
}

// With the exclusive lock held. The mark goes into the lock file before the journal is
// replaced: a writer that dies between the two costs the others one needless read.
JournalResult Journal::writeFile(FileLock& lock, quint64 previousMark) {
    const quint64 mark = newMark(previousMark);
    const QByteArray bytes = table_.isEmpty() ? QByteArray() : table_.toBytes(tailZeros());
    std::optional<Stamp> written;
    blocking([&] {
        lock.writeWord(mark);
        Patience patience(kLogTimeout, clock_);
        while (!saveFileAtomically(filePath(), bytes)) {
            if (!patience.pause()) {
                lock.writeWord(previousMark); // the file is as it was
                return;
            }
        }
        written = Stamp{journalStamp(), mark};
    });
    if (!written)
        return JournalResult::TimedOut;
    last_ = *written;
    return JournalResult::Done;
}

// As writeFile, for a table whose last record is new: only that record goes into the file.
JournalResult Journal::appendFile(FileLock& lock, quint64 previousMark, qsizetype recordsEnd) {
    const quint64 mark = newMark(previousMark);
    const QByteArray record = table_.encodedRecord(table_.count() - 1).toByteArray();
    std::optional<Stamp> written;
    bool rewrite = false;
    blocking([&] {
        lock.writeWord(mark);
        Patience patience(kLogTimeout, clock_);
        for (;;) {
            switch (appendInPlace(filePath(), recordsEnd, record, tailZeros())) {
            case AppendResult::Done:
                written = Stamp{journalStamp(), mark};
                return;
            case AppendResult::NotInPlace:
                rewrite = true;
                return;
            case AppendResult::Failed:
                if (!patience.pause()) {
                    lock.writeWord(previousMark); // the file is as it was
                    return;
                }
            }
        }
    });
    if (rewrite)
        return writeFile(lock, previousMark);
    if (!written)
        return JournalResult::TimedOut;
    last_ = *written;
    return JournalResult::Done;
}

JournalResult Journal::readFile() {
    FileLock lock;
    std::optional<Stamp> now;
    blocking([&] { now = lockAndStamp(lock, Wait::Shared); });
    if (!now) {
        forget();
        return JournalResult::TimedOut;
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
        return JournalResult::TimedOut;
    }
    if (last_ && *now == *last_)
        return JournalResult::Unchanged;
    return readFile(*now);
}

JournalResult Journal::underWriterLock(const std::function<JournalResult(FileLock&, quint64)>& write) {
    FileLock lock;
    std::optional<Stamp> now;
    blocking([&] { now = lockAndStamp(lock, Wait::Exclusive); });
    if (!now)
        return JournalResult::TimedOut;
    if (!last_ || !(*now == *last_)) {
        const JournalResult r = readFile(*now);
        if (r != JournalResult::Done)
            return r;
    }
    ++revision_;
    return write(lock, now->mark);
}

JournalResult Journal::update(const Change& change) {
    return underWriterLock([&](FileLock& lock, quint64 mark) {
        if (!change(table_))
            return JournalResult::Unchanged;
        return writeFile(lock, mark);
    });
}

JournalResult Journal::append(const JournalRecord& record) {
    return underWriterLock([&](FileLock& lock, quint64 mark) {
        const qsizetype recordsEnd = table_.encodedSize();
        table_.append(record);
        // A journal without records is an empty file, with no end mark to write over.
        if (recordsEnd == 0)
            return writeFile(lock, mark);
        return appendFile(lock, mark, recordsEnd);
    });
}

JournalResult Journal::convertlog() {
    const auto nothingToDo = [this] { return !QFile::exists(legacyPath()) || journalStamp() != -1; };
    enum class Step { Nothing, TimedOut, Read } step = Step::Nothing;
    FileLock lock;
    quint64 mark = 0;
    Whole w;
    blocking([&] {
        if (nothingToDo())
            return;
        if (!acquire(lock, Wait::Exclusive)) {
            step = Step::TimedOut;
            return;
        }
        if (nothingToDo()) // another workstation got there first
            return;
        mark = lock.readWord();
        step = Step::Read;
        w = readWhole(legacyPath(), Patience(kLogTimeout, clock_), {});
    });
    if (step != Step::Read)
        return step == Step::TimedOut ? JournalResult::TimedOut : JournalResult::Done;
    forget();
    if (w.result == JournalResult::Missing)
        return JournalResult::Done;
    if (w.result != JournalResult::Done)
        return w.result;
    table_ = JournalTable::fromLegacyBytes(std::move(w.bytes));
    ++revision_;
    const JournalResult r = writeFile(lock, mark);
    if (r != JournalResult::Done)
        return r;
    return table_.isEmpty() ? JournalResult::Empty : JournalResult::Done;
}

QString Journal::newRecordId() {
    QString id = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyHHmmzzz"));
    for (int i = 0; i < 7; ++i)
        id += QChar(u'A' + QRandomGenerator::global()->bounded(25));
    return id;
}

} // namespace zvq
