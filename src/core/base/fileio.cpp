#include "core/base/fileio.h"

#include <cerrno>
#include <unistd.h>

namespace zvq {

qsizetype preadUpTo(int fd, char* to, qsizetype size, qint64 at) {
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, to + got, size_t(size - got), at + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

bool preadAll(int fd, char* to, qsizetype size, qint64 at) {
    errno = 0;
    const bool whole = preadUpTo(fd, to, size, at) == size;
    if (!whole && errno == 0)
        errno = EIO; // the file ended first
    return whole;
}

bool pwriteAll(int fd, const char* from, qsizetype size, qint64 at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, from, size_t(size), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        from += n;
        size -= n;
        at += n;
    }
    return true;
}

bool writeAll(int fd, const char* from, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, from, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        from += n;
        size -= n;
    }
    return true;
}

} // namespace zvq
