/*
 * Wraps POSIX calls so that each read or write moves the whole requested range, repeating after
 * EINTR and after short transfers. preadUpTo calls pread until it has size bytes, meets the end of
 * the file or fails. preadAll turns a short read into false, with errno EIO when no call failed.
 * pwriteAll and writeAll share one loop, at a fixed offset plus progress or at the current file
 * position. openRegularFile opens without blocking, checks the file type, then clears O_NONBLOCK.
 */
#include "core/base/fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    // errno is cleared so that a read stopped at the end of the file, where pread returns 0
    // without setting errno, can be told apart from a failed call.
    errno = 0;
    const bool whole = preadUpTo(fd, to, size, at) == size;
    if (!whole && errno == 0)
        errno = EIO; // the file ended first
    return whole;
}

namespace {

// Repeats one write call, given what is left and how far it got, until every byte went.
template <typename Write> bool writeWhole(const char* from, qsizetype size, Write write) {
    for (qint64 done = 0; done < size;) {
        const ssize_t n = write(from + done, size_t(size - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that moves no bytes would repeat forever, so it is reported as EIO.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool pwriteAll(int fd, const char* from, qsizetype size, qint64 at) {
    return writeWhole(from, size, [&](const char* p, size_t n, qint64 done) { return ::pwrite(fd, p, n, at + done); });
}

bool writeAll(int fd, const char* from, qsizetype size) {
    return writeWhole(from, size, [&](const char* p, size_t n, qint64) { return ::write(fd, p, n); });
}

int openRegularFile(const QByteArray& name, int flags, mode_t mode) {
    // With O_NONBLOCK, opening a FIFO returns at once instead of waiting for a writer; the flag is
    // removed once the file is known to be regular.
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    else if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0)
        return fd;
    ::close(fd);
    // errno is set again after close, which may overwrite it.
    errno = error;
    return -1;
}

} // namespace zvq
