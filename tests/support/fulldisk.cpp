/*
 * Mounts a size-limited tmpfs over a temporary folder, uses up its space through one filler file
 * inside it, and deletes that file to give the space back. The mount is detached when the object
 * goes away.
 */
#include "support/fulldisk.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace zvq::test {
namespace {

QString fillerPath(const QString& dir) {
    return dir + QStringLiteral(".filler");
}

} // namespace

FullDisk::FullDisk(qint64 bytes) {
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    // Without root the mount fails, mounted_ stays false and the folder is an ordinary one.
    mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                       options.constData()) == 0;
}

FullDisk::~FullDisk() {
    // MNT_DETACH unmounts lazily, so files still open on the disk do not make the unmount fail.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void FullDisk::fill(qint64 spare) {
    const QByteArray name = QFile::encodeName(fillerPath(path()));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Whole 4096-byte blocks first, until a write returns 0 or fails with the disk full.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // Single bytes into a last page that was only partly free.
    while (::write(fd, "x", 1) > 0) {
    }
    if (spare > 0) {
        // The filler is cut back by spare bytes: a filler of 500000 bytes and spare 1000 leaves
        // 499000; a spare larger than the filler empties it.
        const off_t size = ::lseek(fd, 0, SEEK_END);
        (void)::ftruncate(fd, size > spare ? size - spare : 0);
    }
    ::close(fd);
}

void FullDisk::empty() {
    QFile::remove(fillerPath(path()));
}

} // namespace zvq::test
