#include "core/base/filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace zvq {

FileStamp fileStamp(const QString& path) {
    FileStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    // Seconds between 1601-01-01 and 1970-01-01, the two epochs of file times.
    constexpr qint64 kEpochShift = 11644473600;
    s.exists = true;
    s.writeTime =
        quint64((qint64(st.st_mtim.tv_sec) + kEpochShift) * 10000000 + st.st_mtim.tv_nsec / 100);
    s.size = quint64(st.st_size);
    return s;
}

} // namespace zvq
