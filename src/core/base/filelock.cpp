#include "core/base/filelock.h"

#include "core/base/fileio.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace zvq {

FileLock::~FileLock() {
    unlock();
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        unlock();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::State FileLock::tryLock(const QString& path, Mode mode) {
    if (fd_ < 0) {
        const QByteArray name = QFile::encodeName(path);
        fd_ = openRegularFile(name, O_RDWR | O_CREAT);
        if (fd_ < 0 && mode == Mode::Shared)
            fd_ = openRegularFile(name, O_RDONLY);
        if (fd_ < 0)
            return State::Unavailable;
    }
    struct flock fl {};
    fl.l_type = mode == Mode::Shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET; // start 0, length 0: the whole file, however long it grows
#ifdef F_OFD_SETLK
    // Open-file-description locks belong to this descriptor, so they also exclude other
    // descriptors of the same process; kernels without them fall back to process locks.
    int r = ::fcntl(fd_, F_OFD_SETLK, &fl);
    if (r == -1 && errno == EINVAL)
        r = ::fcntl(fd_, F_SETLK, &fl);
#else
    const int r = ::fcntl(fd_, F_SETLK, &fl);
#endif
    if (r == 0)
        return State::Locked;
    switch (errno) {
    case EAGAIN:
    case EACCES:
    case EINTR:
        return State::Busy;
    default: // ENOLCK, EOPNOTSUPP, ENOSYS: a share mounted without a lock service
        return State::Unsupported;
    }
}

void FileLock::unlock() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1)); // closing the descriptor releases its lock
}

quint64 FileLock::readWord() const {
    const QByteArray b = read(0, 8);
    if (b.size() != 8)
        return 0;
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
}

bool FileLock::writeWord(quint64 value) {
    char b[8];
    for (char& c : b) {
        c = static_cast<char>(value);
        value >>= 8;
    }
    return write(0, QByteArrayView(b, 8));
}

QByteArray FileLock::read(qint64 offset, qint64 size) const {
    QByteArray out;
    if (fd_ < 0 || size <= 0)
        return out;
    out.resize(qsizetype(size));
    out.resize(preadUpTo(fd_, out.data(), out.size(), offset));
    return out;
}

bool FileLock::write(qint64 offset, QByteArrayView bytes) {
    return fd_ >= 0 && pwriteAll(fd_, bytes.data(), bytes.size(), offset);
}

} // namespace zvq
