/*
 * Builds a shared folder for tests: it checks for root and the tools, makes a host key and a
 * client key, writes a config for a private sshd on a loopback port, starts it, reads its pid,
 * then mounts the server folder through sshfs once per workstation. Any failing step sets error_
 * and returns, so later steps are not done. The destructor undoes only what was recorded: the
 * mounts in mounts_, and sshd once its pid was read.
 */
#include "support/sharedfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zvq::test {
namespace {

// Binding to port 0 lets the kernel pick a free port, read back with getsockname. The result is 0
// when socket, bind or getsockname fails.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

} // namespace

// Merged channels put stderr into the same text as stdout. The output is filled even when the call
// fails, so callers can show it in error_. The result is true only when the program finishes
// within 60 seconds, exits normally and returns code 0.
bool SharedFolder::run(const QString& program, const QStringList& args, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAll());
    if (output)
        *output = out;
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

SharedFolder::SharedFolder(int workstations) {
    if (::geteuid() != 0) {
        error_ = QStringLiteral("a private sshd and sshfs mounts need root");
        return;
    }
    for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/sshfs", "/usr/bin/fusermount3"})
        if (!QFile::exists(QString::fromLatin1(tool))) {
            error_ = QStringLiteral("%1 is missing (scripts/deps --test installs it)").arg(QString::fromLatin1(tool));
            return;
        }
    // d ends with '/', so file names are appended directly, as in "%2hostkey" in the config.
    const QString d = dir_.path() + u'/';
    QDir().mkpath(serverPath());
    QString out;
    for (const char* key : {"hostkey", "client"})
        if (!run(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", d + QString::fromLatin1(key)}, &out)) {
            error_ = QStringLiteral("ssh-keygen: ") + out;
            return;
        }
    // The client's public key is the only authorized key, so sshfs logs in as root with that key
    // and no password.
    QFile::copy(d + QStringLiteral("client.pub"), d + QStringLiteral("authorized_keys"));
    QDir().mkpath(QStringLiteral("/run/sshd"));
    const int port = freePort();
    QFile config(d + QStringLiteral("sshd_config"));
    if (!config.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("sshd_config not written");
        return;
    }
    config.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2hostkey\n"
                                "AuthorizedKeysFile %2authorized_keys\nPermitRootLogin prohibit-password\n"
                                "PasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
                                "Subsystem sftp internal-sftp\nPidFile %2sshd.pid\nStrictModes no\n")
                     .arg(port)
                     .arg(d)
                     .toUtf8());
    config.close();
    // sshd puts itself in the background, so it may not be listening yet when run returns.
    if (!run(QStringLiteral("/usr/sbin/sshd"), {"-f", d + QStringLiteral("sshd_config")}, &out)) {
        error_ = QStringLiteral("sshd: ") + out;
        return;
    }
    // sshd writes its pid file once it listens.
    for (int i = 0; i < 100 && sshdPid_ == 0; ++i) {
        QFile pid(d + QStringLiteral("sshd.pid"));
        if (pid.open(QIODevice::ReadOnly))
            sshdPid_ = pid.readAll().trimmed().toLongLong();
        if (sshdPid_ == 0)
            QThread::msleep(50);
    }
    // Every workstation mounts the same server folder at its own path; two workstations give ws0/
    // and ws1/.
    for (int n = 0; n < workstations; ++n) {
        const QString mount = d + QStringLiteral("ws%1/").arg(n);
        QDir().mkpath(mount);
        if (!run(QStringLiteral("sshfs"),
                 {"-p", QString::number(port), "-o",
                  QStringLiteral("IdentityFile=%1client,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                                 "BatchMode=yes")
                      .arg(d),
                  QStringLiteral("root@127.0.0.1:") + serverPath(), mount},
                 &out)) {
            error_ = QStringLiteral("sshfs: ") + out;
            return;
        }
        mounts_.push_back(mount);
    }
}

SharedFolder::~SharedFolder() {
    // A lazy unmount (-z) is the fallback when a plain unmount fails.
    for (const QString& mount : mounts_)
        if (!run(QStringLiteral("fusermount3"), {"-u", mount}))
            run(QStringLiteral("fusermount3"), {"-u", "-z", mount});
    if (sshdPid_ > 0)
        ::kill(pid_t(sshdPid_), SIGTERM);
}

} // namespace zvq::test
