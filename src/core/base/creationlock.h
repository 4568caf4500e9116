#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zvq {

// A lock taken by creating its file exclusively and given back by removing it. Advisory
// locks do not reach the other workstations on every share (NFS mounted without a lock
// service, SMB without byte-range locks, FUSE shares such as sshfs all grant each of them
// the lock at once); exclusive creation is honoured by all of them, as git relies on for
// its index.lock.
//
// The file names its holder: the machine, the process and the time it was taken. A holder
// that dies leaves the file behind. Such a lock is broken by whoever waits for it: at once
// when the holder was a process of this machine that no longer runs, otherwise only when
// the same holder has kept it for the whole wait (see breakLeftBehind).
class CreationLock {
public:
    enum class State {
        Locked,      // the file is ours
        Busy,        // someone holds it: holder() says who
        Unavailable, // the file cannot be created here (no folder, no right to write)
    };

    // Who holds a lock, as its file says. A file being written or damaged names nobody.
    struct Holder {
        QByteArray bytes; // the file as read: the same bytes are the same holding
        QString host;
        qint64 pid = 0;
        QDateTime since;
        bool thisMachine = false;
        // A process of this machine that no longer runs: its lock is left behind.
        bool gone() const;
        // «рабочее место zvq-7 (процесс 4242), с 13.12.2026 03:12:45»
        QString describe() const;
    };

    CreationLock() = default;
    ~CreationLock();
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;

    // One attempt, without waiting.
    State tryLock(const QString& path);
    // After Busy: the holder then.
    const std::optional<Holder>& holder() const { return holder_; }
    // After Unavailable: the system's error (a full disk among them).
    int error() const { return error_; }
    // Removes the lock file only while it still holds exactly `seen` (a holder's file read
    // earlier), so that a lock taken meanwhile by a live workstation is kept. True when
    // the left-behind lock is gone.
    static bool breakLeftBehind(const QString& path, const QByteArray& seen);
    // Whether the file is still the one this lock made: false when another workstation
    // broke it, and then this holder must not finish its change.
    bool stillHeld() const;
    // Removes the file if it is still ours.
    void unlock();

    static std::optional<Holder> readHolder(const QString& path);

private:
    QString path_;
    QByteArray mine_; // what this lock wrote into its file; empty while not held
    std::optional<Holder> holder_;
    int error_ = 0;
};

} // namespace zvq
