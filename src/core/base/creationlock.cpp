#include "core/base/creationlock.h"

#include "core/base/fileio.h"
#include "core/base/savefile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace zvq {
namespace {

// A lock file is a few lines; anything longer is not one of ours.
constexpr qint64 kMostBytes = 4096;

QByteArray bootId() {
    static const QByteArray id = [] {
        const FileBytes f = readFileBounded(QStringLiteral("/proc/sys/kernel/random/boot_id"), 64);
        return f.data.trimmed();
    }();
    return id;
}

QString hostName() {
    static const QString name = QSysInfo::machineHostName();
    return name;
}

QByteArray valueOf(const QByteArray& bytes, QByteArrayView key) {
    for (const QByteArray& line : bytes.split('\n'))
        if (line.startsWith(key) && line.size() > key.size() && line[key.size()] == '=')
            return line.mid(key.size() + 1);
    return {};
}

} // namespace

CreationLock::~CreationLock() {
    unlock();
}

bool CreationLock::Holder::gone() const {
    return thisMachine && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool CreationLock::Holder::aliveHere() const {
    return thisMachine && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QString CreationLock::Holder::describe() const {
    QString who = host.isEmpty() ? QStringLiteral("рабочее место, не назвавшее себя")
                                 : QStringLiteral("рабочее место %1").arg(host);
    if (pid > 0)
        who += QStringLiteral(" (процесс %1)").arg(pid);
    if (since.isValid())
        who += QStringLiteral(", с %1").arg(since.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    return who;
}

std::optional<CreationLock::Holder> CreationLock::readHolder(const QString& path) {
    const FileBytes f = readFileBounded(path, kMostBytes);
    if (!f.ok)
        return std::nullopt;
    Holder h;
    h.bytes = f.data;
    h.host = QString::fromUtf8(valueOf(f.data, "host"));
    h.pid = valueOf(f.data, "pid").toLongLong();
    h.since = QDateTime::fromString(QString::fromLatin1(valueOf(f.data, "since")), Qt::ISODate);
    h.thisMachine = !h.host.isEmpty() && h.host == hostName() && valueOf(f.data, "boot") == bootId();
    return h;
}

CreationLock::State CreationLock::tryLock(const QString& path) {
    if (!mine_.isEmpty())
        return State::Locked;
    holder_.reset();
    error_ = 0;
    const QByteArray token = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    const QByteArray bytes =
        "Zolvek journal writer\nhost=" + hostName().toUtf8() + "\nboot=" + bootId() +
        "\npid=" + QByteArray::number(qint64(::getpid())) + "\nsince=" +
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1() + "\ntoken=" + token + '\n';
    const QByteArray name = QFile::encodeName(path);
    // The file is written whole under a name of its own and then linked to the lock's name,
    // which fails when the lock exists: a holder that dies never leaves a lock that does
    // not name it. A share without hard links gets the file made exclusively and then
    // written, the same lock with that one moment of an empty file.
    const QByteArray draft = name + '.' + token;
    // Writes the lock's lines into a file just made and closes it; false with errno set.
    const auto fill = [&](int fd) {
        const bool written = writeAll(fd, bytes.constData(), bytes.size());
        const int writeError = errno;
        const bool closed = ::close(fd) == 0;
        if (!written)
            errno = writeError;
        return written && closed;
    };
    int fd = ::open(draft.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool linkable = fd >= 0;
    if (fd < 0)
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return refused(path, errno);
    if (!fill(fd)) {
        const int e = errno;
        ::unlink((linkable ? draft : name).constData());
        return refused(path, e);
    }
    if (linkable) {
        const int linked = ::link(draft.constData(), name.constData());
        const int linkError = errno;
        struct stat st {};
        // NFS may report a link its server made as failed; the draft's link count tells.
        const bool ours = linked == 0 || (::stat(draft.constData(), &st) == 0 && st.st_nlink == 2);
        ::unlink(draft.constData());
        if (!ours) {
            if (linkError == EEXIST)
                return refused(path, EEXIST);
            if (linkError != EPERM && linkError != ENOTSUP && linkError != ENOSYS && linkError != EMLINK)
                return refused(path, linkError);
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                return refused(path, errno);
            if (!fill(fd)) {
                const int e = errno;
                ::unlink(name.constData());
                return refused(path, e);
            }
        }
    }
    path_ = path;
    mine_ = bytes;
    return State::Locked;
}

CreationLock::State CreationLock::refused(const QString& path, int error) {
    if (error != EEXIST) {
        error_ = error;
        return State::Unavailable;
    }
    holder_ = readHolder(path);
    if (!holder_) // given back between the two calls: the next attempt may have it
        holder_ = Holder{};
    return State::Busy;
}

bool CreationLock::breakLeftBehind(const QString& path, const QByteArray& seen) {
    const QByteArray name = QFile::encodeName(path);
    const QByteArray aside =
        name + ".broken-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    if (::rename(name.constData(), aside.constData()) != 0)
        return errno == ENOENT; // given back meanwhile
    const FileBytes taken = readFileBounded(QFile::decodeName(aside), kMostBytes);
    if (taken.ok && taken.data == seen) {
        ::unlink(aside.constData());
        return true;
    }
    // A live workstation took the lock between our look and the rename: give it back
    // without replacing a lock made since.
    if (::link(aside.constData(), name.constData()) == 0)
        ::unlink(aside.constData());
    else
        ::rename(aside.constData(), name.constData());
    return false;
}

bool CreationLock::writesMayArriveLate(const QString& folder) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE: sshfs and the like
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x01021997: // 9P
        return true;
    default:
        return false;
    }
}

bool CreationLock::stillHeld() const {
    if (mine_.isEmpty())
        return false;
    const FileBytes now = readFileBounded(path_, kMostBytes);
    return now.ok && now.data == mine_;
}

void CreationLock::unlock() {
    if (mine_.isEmpty())
        return;
    if (stillHeld())
        ::unlink(QFile::encodeName(path_).constData());
    mine_.clear();
    path_.clear();
}

} // namespace zvq
