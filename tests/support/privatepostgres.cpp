/*
 * Runs a throwaway PostgreSQL cluster for tests. The constructor checks for the server programs,
 * makes data and socket folders in a temporary folder (handed to the postgres account when the
 * test runs as root), runs initdb with trust logins, picks a random port and calls start(). Server
 * programs go through run(), which wraps them in su for root; SQL goes through psql, one command
 * per query() or a long-lived session from openSession(), which TableLock uses to hold a
 * transaction open. running_ records whether the server still needs stopping.
 */
#include "support/privatepostgres.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <pwd.h>
#include <unistd.h>

namespace zvq::test {
namespace {

// bin() appends a program name to this folder, so it keeps its trailing slash.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Single-quotes an argument for sh -c: each ' becomes '\'' (close, escaped quote, reopen), so it's
// becomes 'it'\''s'.
QString quoted(const QString& arg) {
    QString q = arg;
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

} // namespace

QString PrivatePostgres::bin(const QString& name) const {
    return kBin + name;
}

// As root every server program runs as "postgres" through su; otherwise as the caller.
bool PrivatePostgres::run(const QString& program, const QStringList& args, QString* output) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0) {
        QStringList line{quoted(program)};
        for (const QString& a : args)
            line << quoted(a);
        p.start(QStringLiteral("su"), {QStringLiteral("postgres"), QStringLiteral("-s"),
                                       QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                       line.join(u' ')});
    } else {
        p.start(program, args);
    }
    // Output is read after the wait even when 120 s ran out; the result is false then, and for any
    // abnormal exit or non-zero code.
    const bool finished = p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAll());
    if (output)
        *output = out;
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Each failure sets error_ and returns before the server starts, so running_ stays false and the
// destructor has nothing to stop.
PrivatePostgres::PrivatePostgres() {
    if (!QFile::exists(bin(QStringLiteral("pg_ctl")))) {
        error_ = QStringLiteral("no PostgreSQL 15 in %1 (scripts/deps --test installs it)").arg(kBin);
        return;
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    data_ = dir_.path() + QStringLiteral("/data");
    socket_ = dir_.path() + QStringLiteral("/socket");
    QDir().mkpath(data_);
    QDir().mkpath(socket_);
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) {
            error_ = QStringLiteral("no user postgres to run the server as");
            return;
        }
        // Group and others get execute without read on the temporary folder, so postgres can pass
        // through to its own data and socket folders without listing the rest.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ExeGroup | QFile::ExeOther);
        for (const QString& d : {data_, socket_})
            if (chown(QFile::encodeName(d).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                error_ = QStringLiteral("cannot give %1 to postgres").arg(d);
                return;
            }
    }
    QString out;
    // -A trust lets every local login in without a password, and -U postgres names the superuser
    // that conninfo() connects as.
    if (!run(bin(QStringLiteral("initdb")),
             {QStringLiteral("-D"), data_, QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
             &out)) {
        error_ = QStringLiteral("initdb failed: %1").arg(out);
        return;
    }
    // Only the socket file is named after the port, in a folder of our own: any port does.
    port_ = 20000 + int(QRandomGenerator::global()->bounded(40000));
    if (!start())
        return;
}

PrivatePostgres::~PrivatePostgres() {
    if (running_)
        stop();
}

// -k puts the socket in socket_, listen_addresses='' turns off TCP, and -w waits until the server
// accepts connections. Success clears an error left from before, so error() is empty again after a
// restart.
bool PrivatePostgres::start() {
    QString out;
    running_ = run(bin(QStringLiteral("pg_ctl")),
                   {QStringLiteral("-D"), data_, QStringLiteral("-l"), data_ + QStringLiteral("/log"),
                    QStringLiteral("-o"),
                    QStringLiteral("-k %1 -p %2 -c listen_addresses=''").arg(socket_).arg(port_),
                    QStringLiteral("-w"), QStringLiteral("start")},
                   &out);
    if (!running_)
        error_ = QStringLiteral("pg_ctl start failed: %1").arg(out);
    else
        error_.clear();
    return running_;
}

// running_ turns false only when pg_ctl stop succeeded; after a failed stop it stays true, so the
// destructor tries again in Fast mode.
bool PrivatePostgres::stop(Stop mode) {
    const bool ok = run(bin(QStringLiteral("pg_ctl")),
                        {QStringLiteral("-D"), data_, QStringLiteral("-m"),
                         mode == Stop::Fast ? QStringLiteral("fast") : QStringLiteral("immediate"),
                         QStringLiteral("-w"), QStringLiteral("stop")});
    running_ = !ok;
    return ok;
}

// Creates the role, puts a scram-sha-256 line for it at the top of pg_hba.conf and has the server
// reload; returns false at the first step that fails.
bool PrivatePostgres::addPasswordUser(const QString& user, const QString& password) {
    bool ok = false;
    query(QStringLiteral("postgres"),
          QStringLiteral("CREATE ROLE \"%1\" LOGIN SUPERUSER PASSWORD '%2'").arg(user, password), &ok);
    if (!ok)
        return false;
    QFile hba(data_ + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadOnly))
        return false;
    const QByteArray rules = hba.readAll();
    hba.close();
    // The first line that matches decides: this one before the ones that trust everybody.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write("local all " + user.toUtf8() + " scram-sha-256\n" + rules) < 0)
        return false;
    hba.close();
    // reload makes the running server read pg_hba.conf again without a restart.
    return run(bin(QStringLiteral("pg_ctl")),
               {QStringLiteral("-D"), data_, QStringLiteral("-w"), QStringLiteral("reload")});
}

// host is the socket folder, so psql connects through the Unix socket; user postgres comes in
// through the trust rule.
QString PrivatePostgres::conninfo(const QString& database) const {
    return QStringLiteral("host=%1 port=%2 user=postgres dbname=%3").arg(socket_).arg(port_).arg(database);
}

// The name is double-quoted in the SQL, so its case is kept; the command is sent through the
// postgres database.
QString PrivatePostgres::createDatabase(const QString& name) {
    query(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    return conninfo(name);
}

// -X skips psqlrc, -q -A -t leave bare unaligned rows, and ON_ERROR_STOP turns an SQL error into a
// non-zero exit: SELECT 1, 2 returns "1|2". Only standard output is read, trimmed.
QString PrivatePostgres::query(const QString& database, const QString& sql, bool* ok) const {
    QProcess p;
    p.start(bin(QStringLiteral("psql")),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
             conninfo(database), QStringLiteral("-c"), sql});
    const bool done = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                      p.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
}

// The same flags as query() but no -c, so psql reads statements from its standard input until that
// closes.
void PrivatePostgres::openSession(QProcess& psql, const QString& database) const {
    psql.start(bin(QStringLiteral("psql")),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                QStringLiteral("-d"), conninfo(database)});
    psql.waitForStarted();
}

// A function-local static: made on first call, its destructor stops the server at program exit.
PrivatePostgres& PrivatePostgres::shared() {
    static PrivatePostgres server;
    return server;
}

// One line opens a transaction, takes the lock and selects 'locked'; held_ needs that word in the
// first output psql gives within 30 s. LOCK waits while another session holds a conflicting lock.
TableLock::TableLock(const PrivatePostgres& server, const QString& database, const char* mode) {
    server.openSession(psql_, database);
    psql_.write(QByteArray("BEGIN; LOCK TABLE journal IN ") + mode + " MODE; SELECT 'locked';\n");
    held_ = psql_.waitForReadyRead(30000) && psql_.readAll().contains("locked");
}

// COMMIT releases the lock and closing standard input makes psql quit; true once it has. A later
// call finds the process ended and returns true, so the destructor after an explicit release()
// does nothing.
bool TableLock::release() {
    if (psql_.state() == QProcess::NotRunning)
        return true;
    psql_.write("COMMIT;\n");
    psql_.closeWriteChannel();
    return psql_.waitForFinished(30000);
}

} // namespace zvq::test
