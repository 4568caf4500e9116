#include "core/base/savefile.h"

#include "core/base/fileio.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvq {
namespace {

QString folderOf(const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// fsync on a file system that cannot sync (some special and network file systems say
// so) is no failure of the data.
bool syncFile(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

} // namespace

bool SaveResult::mayPass() const {
    switch (error_) {
    case EINTR:
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
    case ESTALE:
    case EIO:
    case ETIMEDOUT:
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case EHOSTDOWN:
        return true;
    default:
        return false;
    }
}

QString SaveResult::fileWriteErrorText(int error, const QString& path) {
    switch (error) {
    case 0:
        return {};
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Недостаточно места на диске: %1").arg(folderOf(path));
    case EFBIG:
        return QStringLiteral("Файл больше, чем допускает диск: %1").arg(path);
    case EROFS:
        return QStringLiteral("Диск доступен только для чтения: %1").arg(folderOf(path));
    case EACCES:
    case EPERM:
        return QStringLiteral("Нет прав на запись: %1").arg(path);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Папка недоступна: %1").arg(folderOf(path));
    case EIO:
        return QStringLiteral("Ошибка ввода-вывода при записи: %1").arg(path);
    default: {
        const char* name = ::strerrorname_np(error);
        return QStringLiteral("Не удалось записать файл: %1 (%2)")
            .arg(path, name ? QString::fromLatin1(name) : QString::number(error));
    }
    }
}

SaveResult saveFileAtomically(const QString& path, const QByteArray& data) {
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);

    // A name of our own beside the file, made exclusively, so that two workstations saving
    // the same file at once never write into one temporary file.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return SaveResult(errno, path);
    }
    if (fd < 0)
        return SaveResult(EEXIST, path);

    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        return SaveResult(error, path);
    };
    // Best effort: a share may keep its own permissions and refuse to change them.
    if (existed)
        (void)::fchmod(fd, old.st_mode & 07777);
    if (!writeAll(fd, data.constData(), data.size()) || !syncFile(fd))
        return fail(errno);
    // Network file systems report a write the server refused at the latest here.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(errno);
    // The rename itself on the disk; a folder that cannot be synced is no failure of the file.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

FileBytes readFileBounded(const QString& path, qint64 maxBytes) {
    FileBytes out;
    QFile file(path);
    // Built-in resources are Qt's own; a file on disk may be a FIFO put in its place.
    if (path.startsWith(u':')) {
        if (!file.open(QIODevice::ReadOnly))
            return out;
    } else {
        const int fd = openRegularFile(QFile::encodeName(path), O_RDONLY);
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            return out;
        }
    }
    // Read as far as the file goes: asking for maxBytes at once would allocate that much
    // for every small file.
    out.data.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, maxBytes)));
    constexpr qint64 kChunk = 64 * 1024;
    while (out.data.size() < maxBytes) {
        const QByteArray chunk = file.read(std::min(kChunk, maxBytes - out.data.size()));
        if (chunk.isEmpty())
            break;
        out.data += chunk;
    }
    out.ok = file.error() == QFileDevice::NoError;
    out.truncated = !file.atEnd();
    return out;
}

} // namespace zvq
