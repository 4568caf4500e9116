#include "core/journal/journalappend.h"

#include "core/journal/journaltable.h"

#include <QFile>

#include <cstring>
#include <unistd.h>

namespace zvq {

AppendResult appendInPlace(const QString& path, qsizetype recordsEnd, QByteArrayView record,
                           qsizetype zeros, const std::function<bool(AppendStep)>& proceed) {
    constexpr qsizetype kMark = qsizetype(sizeof kJournalEndMark);
    if (record.size() < kMark)
        return AppendResult::NotInPlace;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return f.exists() ? AppendResult::Failed : AppendResult::NotInPlace;
    char mark[kMark];
    if (f.size() < recordsEnd + kMark || !f.seek(recordsEnd) || f.read(mark, kMark) != kMark ||
        std::memcmp(mark, kJournalEndMark, kMark) != 0)
        return AppendResult::NotInPlace;
    const auto next = [&](AppendStep step) { return !proceed || proceed(step); };

    QByteArray tail;
    tail.reserve(record.size() + zeros);
    tail.append(record.sliced(kMark));
    tail.append(kJournalEndMark, kMark);
    tail.append(zeros, '\0');
    const qsizetype newSize = recordsEnd + record.size() + kMark + zeros;
    if (!f.seek(recordsEnd + kMark) || f.write(tail) != tail.size() || !f.resize(newSize))
        return AppendResult::Failed;
    if (!next(AppendStep::Tail))
        return AppendResult::Failed;
    // The record must be complete on the disk before the old end mark goes: otherwise a
    // power cut could leave a journal that runs on into bytes never written.
    if (::fsync(f.handle()) != 0 || !next(AppendStep::TailDurable))
        return AppendResult::Failed;
    if (!f.seek(recordsEnd) || f.write(record.first(kMark).data(), kMark) != kMark)
        return AppendResult::Failed;
    // From here the record is in the journal that readers see: whatever follows, it must
    // not be reported as not added, or a retry would add it twice.
    if (next(AppendStep::Joined)) {
        ::fsync(f.handle());
        next(AppendStep::JoinedDurable);
    }
    return AppendResult::Done;
}

} // namespace zvq
