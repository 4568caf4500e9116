/*
 * Starts the built zvq tool as a child process, optionally with a sandbox as its home, waits up to
 * a minute and returns its exit code and its output decoded as UTF-8.
 */
#include "support/cli.h"

#include <QProcess>

namespace zvq::test {

CliRun runZvq(const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the tool start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!home.isEmpty()) {
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZVQ_BIN_DIR "/zvq"), args);
    CliRun r;
    // On timeout the process is killed and reaped, and the run keeps code -1 and empty output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace zvq::test
