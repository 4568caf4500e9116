#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace zvq {

// An advisory lock on a small file that guards the data beside it. The lock belongs to
// this object's own open file, not to the process, so two objects in one process exclude
// each other just as two processes or two machines do; on NFS and SMB mounts it travels to
// the server as a byte-range lock. It ends with unlock(), with the object, or with the
// process, so a holder that crashes never blocks the others.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class State {
        Locked,      // the lock is held
        Busy,        // someone else holds a conflicting lock; try again
        Unsupported, // the file is open but its file system keeps no locks
        Unavailable, // the lock file cannot be opened (or created) here
    };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // One attempt, without waiting. The file is created when missing; a shared lock
    // also works on a lock file that this user may only read.
    State tryLock(const QString& path, Mode mode);
    void unlock();

    // A 64-bit word kept at the start of the lock file (0 until first written): holders
    // of an exclusive lock leave a mark in it that holders of any lock can read.
    quint64 readWord() const;
    bool writeWord(quint64 value);
    // Bytes of the lock file beyond the word, for what the holders tell each other. A read
    // gives what there is, up to `size` bytes.
    QByteArray read(qint64 offset, qint64 size) const;
    bool write(qint64 offset, QByteArrayView bytes);

private:
    int fd_ = -1;
};

} // namespace zvq
