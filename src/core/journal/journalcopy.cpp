#include "core/journal/journalcopy.h"

#include "core/base/checksum.h"
#include "core/base/fileio.h"
#include "core/base/largebuffer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace zvq {
namespace {

constexpr char kMagic[8] = {'Z', 'V', 'Q', 'J', 'C', 'O', 'P', 'Y'};
// The magic, the version and six 64-bit sizes and numbers.
constexpr qsizetype kHeaderSize = 8 + 4 + 6 * 8;
constexpr qsizetype kChecksumSize = 8;
// The records are read in pieces that the checksum takes while they are still in the
// processor's cache.
constexpr qint64 kPiece = 256 * 1024;
// A record's bytes at most: 107 length bytes and 107 full fields.
constexpr qsizetype kRecordMax = kJournalFields * (1 + kJournalFieldMax);

template <typename T> void putNumber(QByteArray& out, T value) {
    char b[sizeof(T)];
    qToLittleEndian(value, b);
    out.append(b, sizeof b);
}

QByteArray littleEndian(const std::vector<qint64>& numbers) {
    if (numbers.empty()) // no data() to copy from
        return {};
    QByteArray out(qsizetype(numbers.size() * sizeof(qint64)), Qt::Uninitialized);
    qToLittleEndian<qint64>(numbers.data(), qsizetype(numbers.size()), out.data());
    return out;
}

bool strictlyIncreasing(const std::vector<qint64>& numbers) {
    return std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) ==
           numbers.end();
}

// Makes the folder and each missing one above it readable by the owner alone.
bool makeOwnerOnlyFolder(const QString& dir) {
    const QFileInfo info(dir);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    return parent != info.absoluteFilePath() && makeOwnerOnlyFolder(parent) &&
           QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The copy's folder is this user's own and closed to others: in a folder another user may
// write to, the copy could be swapped for a link to another file. A folder of another
// user, or a link in its place, is refused (also one put there by whoever may write to the
// folder above); one open to others is closed. Nothing above it is changed: it may be a
// folder shared by everybody, such as /tmp.
bool ownFolder(const QString& dir) {
    struct stat st {};
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(QFile::encodeName(dir).constData(), 0700) == 0;
}

// Opens the copy for reading only when it is what this program writes: a regular file of
// this user, neither followed through a link nor waited for (a FIFO in its place would
// block the open), and holding every byte it claims (a sparse file could claim any size).
int openOwnCopy(const QString& path) {
    const int fd = openRegularFile(QFile::encodeName(path), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
        (st.st_size > 0 && ::lseek(fd, 0, SEEK_HOLE) < st.st_size) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Why the snapshot cannot be written so that it reads back as it is; empty when it can.
QString refusal(const JournalSnapshot& s) {
    const size_t n = size_t(s.table.count());
    if (s.positions.size() != n || s.versions.size() != n)
        return QStringLiteral(
            "Копия журнала не записана: позиций или версий не столько, сколько записей.");
    if (!strictlyIncreasing(s.positions))
        return QStringLiteral("Копия журнала не записана: позиции записей не возрастают.");
    if (const qsizetype lost = firstRecordTheFileLoses(s.table); lost != -1)
        return QStringLiteral(
                   "Копия журнала не записана: поле записи %1 читается как конец журнала.")
            .arg(lost + 1);
    return {};
}

// The reads of one copy, each part added to the checksum as it arrives.
class CopyReader {
public:
    bool open(const QString& path) {
        const int fd = openOwnCopy(path);
        if (fd < 0)
            return false;
        if (file_.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
            return true;
        ::close(fd);
        return false;
    }
    qint64 size() const { return file_.size(); }
    // Reads exactly `size` bytes.
    bool take(char* into, qint64 size) {
        if (!takeUnsummed(into, size))
            return false;
        sum_.add(QByteArrayView(into, size));
        return true;
    }
    bool takeUnsummed(char* into, qint64 size) {
        for (qint64 got = 0; got < size;) {
            const qint64 n = file_.read(into + got, size - got);
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    }
    std::optional<QByteArray> bytes(quint64 size) {
        QByteArray b(qsizetype(size), Qt::Uninitialized);
        if (!take(b.data(), qint64(size)))
            return std::nullopt;
        return b;
    }
    quint64 checksum() const { return sum_.value(); }

private:
    QFile file_;
    Checksum sum_;
};

} // namespace

QString journalCopyPath(const QByteArray& identity) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    return cache + QStringLiteral("/zolvek/journals/") +
           QString::fromLatin1(
               QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex());
}

namespace {

// Writes a file of this user's own through `produce`, which hands its bytes to the function
// it is given: a new owner-only file beside it takes the name only when whole, so whatever
// stood under the name (a link, a FIFO, an older file) is replaced as a name, never
// written through, and a failure leaves the old file whole. The folder is closed to
// others. Empty on success, else why not.
QString writeOwnFile(const QString& path, const std::function<void(const std::function<void(QByteArrayView)>&)>& produce) {
    if (path.isEmpty())
        return QStringLiteral("Копия журнала не записана: не найдена папка для неё.");
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    if (!makeOwnerOnlyFolder(dir) || !ownFolder(dir))
        return QStringLiteral("Копия журнала не записана: папка «%1» не создана или не принадлежит "
                              "только пользователю.").arg(dir);
    QByteArray temporary = QFile::encodeName(dir + u'/' + u'.' + info.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    const auto failed = [&](int error) {
        return QStringLiteral("Копия журнала не записана в «%1»: %2.")
            .arg(path, QString::fromLocal8Bit(std::strerror(error)));
    };
    if (fd < 0)
        return failed(errno);
    int error = 0;
    QByteArray pending; // written in large pieces, not record by record
    const auto flush = [&] {
        if (error == 0 && !writeAll(fd, pending.constData(), pending.size()))
            error = errno;
        pending.clear();
    };
    produce([&](QByteArrayView bytes) {
        pending.append(bytes);
        if (pending.size() >= kPiece)
            flush();
    });
    flush();
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return failed(error);
    }
    return {};
}

constexpr char kAddressMagic[8] = {'Z', 'V', 'Q', 'J', 'A', 'D', 'D', 'R'};
// An identity is a few dozen bytes; anything longer is not an address file of ours.
constexpr qint64 kAddressMax = 4096;

} // namespace

QString writeJournalCopy(const QString& path, const QByteArray& identity,
                         const JournalSnapshot& snapshot) {
    if (const QString why = refusal(snapshot); !why.isEmpty())
        return why;
    const JournalTable& t = snapshot.table;
    QByteArray head(kMagic, sizeof kMagic);
    putNumber<quint32>(head, kJournalCopyVersion);
    putNumber<quint64>(head, quint64(identity.size()));
    putNumber<quint64>(head, quint64(snapshot.instance.size()));
    putNumber<quint64>(head, snapshot.syncMark);
    putNumber<qint64>(head, snapshot.currentAt.isValid() ? snapshot.currentAt.toMSecsSinceEpoch() : 0);
    putNumber<quint64>(head, quint64(t.count()));
    putNumber<quint64>(head, quint64(t.encodedSize()));
    return writeOwnFile(path, [&](const std::function<void(QByteArrayView)>& write) {
        Checksum sum;
        const auto put = [&](QByteArrayView bytes) {
            sum.add(bytes);
            write(bytes);
        };
        put(head);
        put(identity);
        put(snapshot.instance);
        for (qsizetype i = 0; i < t.count(); ++i)
            put(t.encodedRecord(i));
        put(littleEndian(snapshot.positions));
        put(littleEndian(snapshot.versions));
        QByteArray tail;
        putNumber<quint64>(tail, sum.value());
        write(tail);
    });
}

QString journalCopyAddressPath(const QByteArray& address) {
    const QString path = journalCopyPath(address);
    return path.isEmpty() ? path : path + QStringLiteral(".address");
}

QString writeJournalCopyAddress(const QString& path, const QByteArray& identity) {
    return writeOwnFile(path, [&](const std::function<void(QByteArrayView)>& write) {
        write(QByteArrayView(kAddressMagic, sizeof kAddressMagic));
        write(identity);
    });
}

QByteArray readJournalCopyAddress(const QString& path) {
    CopyReader in;
    if (path.isEmpty() || !in.open(path) || in.size() < qint64(sizeof kAddressMagic) || in.size() > kAddressMax)
        return {};
    const std::optional<QByteArray> bytes = in.bytes(quint64(in.size()));
    if (!bytes || !bytes->startsWith(QByteArrayView(kAddressMagic, sizeof kAddressMagic)))
        return {};
    return bytes->mid(sizeof kAddressMagic);
}

std::optional<JournalSnapshot> readJournalCopy(const QString& path, const QByteArray& identity) {
    CopyReader in;
    if (path.isEmpty() || !in.open(path))
        return std::nullopt;
    char head[kHeaderSize];
    if (in.size() < kHeaderSize + kChecksumSize || !in.take(head, kHeaderSize) ||
        std::memcmp(head, kMagic, sizeof kMagic) != 0 ||
        qFromLittleEndian<quint32>(head + 8) != kJournalCopyVersion)
        return std::nullopt;
    const auto number = [&](int k) { return qFromLittleEndian<quint64>(head + 12 + 8 * k); };
    const quint64 identitySize = number(0);
    const quint64 instanceSize = number(1);
    const qint64 currentAt = qint64(number(3));
    const quint64 count = number(4);
    const quint64 recordsSize = number(5);
    if (identitySize != quint64(identity.size()))
        return std::nullopt;
    // Every part must fit in what the file holds before any memory is taken for it.
    quint64 left = quint64(in.size() - kHeaderSize - kChecksumSize);
    for (const quint64 part : {identitySize, instanceSize, recordsSize}) {
        if (part > left)
            return std::nullopt;
        left -= part;
    }
    constexpr quint64 kNumbersPerRecord = 2 * sizeof(qint64);
    if (count > left / kNumbersPerRecord || left != count * kNumbersPerRecord)
        return std::nullopt;

    const std::optional<QByteArray> storedIdentity = in.bytes(identitySize);
    if (!storedIdentity || *storedIdentity != identity)
        return std::nullopt;
    JournalSnapshot s;
    s.syncMark = number(2);
    if (currentAt != 0)
        s.currentAt = QDateTime::fromMSecsSinceEpoch(currentAt, Qt::UTC);
    std::optional<QByteArray> instance = in.bytes(instanceSize);
    if (!instance)
        return std::nullopt;
    s.instance = std::move(*instance);

    // Room for what the table's parse may add after the records, so it parses in place.
    QByteArray records = largeBuffer(qsizetype(recordsSize) + kJournalFields);
    records.resize(qsizetype(recordsSize));
    for (qint64 at = 0; at < qint64(recordsSize); at += kPiece) {
        if (!in.take(records.data() + at, std::min<qint64>(kPiece, qint64(recordsSize) - at)))
            return std::nullopt;
    }
    for (std::vector<qint64>* numbers : {&s.positions, &s.versions}) {
        numbers->resize(count);
        if (!in.take(reinterpret_cast<char*>(numbers->data()), qint64(count * sizeof(qint64))))
            return std::nullopt;
        qFromLittleEndian<qint64>(numbers->data(), qsizetype(count), numbers->data());
    }
    char tail[kChecksumSize];
    if (!in.takeUnsummed(tail, kChecksumSize) ||
        qFromLittleEndian<quint64>(tail) != in.checksum() || !strictlyIncreasing(s.positions))
        return std::nullopt;

    // The parse stops only at a field that runs past the end or reads as the end mark, and
    // completes the record it stops in with empty fields; the records before it are the
    // block's bytes as they are. So the block held exactly its records when their count
    // and size come out as stated and the last record is the block's last bytes (a stop
    // inside it puts an empty field where a length byte that is not zero stood). Checked
    // after the parse, this costs nothing like a second pass over the block.
    const QByteArray lastBytes = records.right(kRecordMax);
    s.table = JournalTable::fromBytes(std::move(records));
    if (s.table.count() != qsizetype(count) || s.table.encodedSize() != qsizetype(recordsSize) ||
        (count > 0 && !lastBytes.endsWith(s.table.encodedRecord(s.table.count() - 1))))
        return std::nullopt;
    return s;
}

quint64 journalCopyChecksum(QByteArrayView bytes) {
    Checksum sum;
    sum.add(bytes);
    return sum.value();
}

} // namespace zvq
