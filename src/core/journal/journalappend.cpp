#include "core/journal/journalappend.h"

#include "core/base/fileio.h"
#include "core/journal/journaltable.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvq {
namespace {

constexpr qsizetype kMark = qsizetype(sizeof kJournalEndMark);

bool synced(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

} // namespace

AppendResult appendInPlace(const QString& path, qsizetype recordsEnd, QByteArrayView record,
                           qsizetype zeros, const AppendHook& hook) {
    using Outcome = AppendResult::Outcome;
    if (record.size() < kMark)
        return {Outcome::NotInPlace};
    const QByteArray name = QFile::encodeName(path);
    int fd = openRegularFile(name, O_RDWR);
    if (fd < 0)
        return {errno == ENOENT ? Outcome::NotInPlace : Outcome::Failed, errno};
    const auto closeFile = [&] {
        const int r = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return r;
    };
    // A step the test stops or fails; `error` is set as the failed call would set it.
    const auto at = [&](AppendStep step, bool& stop) {
        const AppendFault f = hook ? hook(step) : AppendFault{};
        stop = f.stop;
        if (f.error)
            errno = f.error;
        return f.error;
    };
    bool stop = false;

    char mark[kMark];
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !preadAll(fd, mark, kMark, recordsEnd) ||
        std::memcmp(mark, kJournalEndMark, kMark) != 0) {
        closeFile();
        return {Outcome::NotInPlace};
    }
    const qint64 oldSize = st.st_size;

    QByteArray tail;
    tail.reserve(record.size() + zeros);
    tail.append(record.sliced(kMark));
    tail.append(kJournalEndMark, kMark);
    tail.append(zeros, '\0');
    const qsizetype newSize = recordsEnd + record.size() + kMark + zeros;
    // Before the join nothing a reader sees has changed: any failure means "not added".
    // The old tail is put back as well as the disk allows, so the file is the old one.
    const auto notAdded = [&](int error) {
        if (!stop) {
            const QByteArray zeros(qsizetype(std::max<qint64>(oldSize - recordsEnd - kMark, 0)), '\0');
            if (pwriteAll(fd, zeros.constData(), zeros.size(), recordsEnd + kMark))
                (void)::ftruncate(fd, oldSize);
        }
        closeFile();
        return AppendResult{Outcome::Failed, error};
    };
    if (!pwriteAll(fd, tail.constData(), tail.size(), recordsEnd + kMark) ||
        ::ftruncate(fd, newSize) != 0 || at(AppendStep::Tail, stop))
        return notAdded(errno);
    if (stop)
        return notAdded(0);
    // The record must be complete on the disk before the old end mark goes: otherwise a
    // power cut could leave a journal that runs on into bytes never written.
    if (!synced(fd) || at(AppendStep::TailDurable, stop))
        return notAdded(errno);
    if (stop)
        return notAdded(0);

    // From the join on, a failure does not tell whether the record is in the journal: a
    // share reports a write its server refused at the sync or the close, or not at all.
    int error = at(AppendStep::Joining, stop);
    if (stop)
        return notAdded(0);
    if (!error && !pwriteAll(fd, record.data(), kMark, recordsEnd))
        error = errno;
    if (!error)
        error = at(AppendStep::Joined, stop);
    if (stop) {
        closeFile();
        return {Outcome::Done};
    }
    if (!error && !synced(fd))
        error = errno;
    if (!error)
        error = at(AppendStep::JoinedDurable, stop);
    if (closeFile() != 0 && !error && errno != EINTR)
        error = errno;
    if (!error)
        error = at(AppendStep::Closed, stop);
    if (!error)
        return {Outcome::Done};

    // Settled by reading the place back through a new open, as another workstation would.
    QByteArray back(record.size() + kMark, '\0');
    fd = openRegularFile(name, O_RDONLY);
    const bool read = fd >= 0 && !at(AppendStep::ReadBack, stop) &&
                      preadAll(fd, back.data(), back.size(), recordsEnd);
    closeFile();
    if (read && back.first(record.size()) == record && back.sliced(record.size()) == QByteArrayView(kJournalEndMark, kMark))
        return {Outcome::Done};
    if (read && std::memcmp(back.constData(), kJournalEndMark, kMark) == 0)
        return {Outcome::Failed, error};
    return {Outcome::Unknown, error};
}

} // namespace zvq
