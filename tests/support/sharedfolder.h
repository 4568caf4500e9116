#pragma once

#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace zvq::test {

// One network folder seen from several workstations: a private sshd on the loopback
// serving a temporary folder, and that folder mounted through sshfs once per workstation.
// As on NFS mounted without a lock service or SMB without byte-range locks, an advisory
// lock taken through one mount does not stop the same lock through another; exclusive
// creation does. Needs root and sshfs (scripts/deps --test); error() says what is missing.
class SharedFolder {
public:
    explicit SharedFolder(int workstations = 2);
    ~SharedFolder(); // unmounts and stops the server
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    const QString& error() const { return error_; }
    // The folder as the server has it, ending with '/'.
    QString serverPath() const { return dir_.path() + QStringLiteral("/share/"); }
    // The folder as workstation n sees it, ending with '/'.
    QString workstation(int n) const { return mounts_.at(std::size_t(n)); }

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr);

    QTemporaryDir dir_;
    QString error_;
    qint64 sshdPid_ = 0;
    std::vector<QString> mounts_;
};

} // namespace zvq::test
