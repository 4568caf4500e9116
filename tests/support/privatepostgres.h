#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zvq::test {

// A PostgreSQL server of the test's own: a cluster made by initdb in a temporary folder,
// reached only through a Unix socket in that folder, stopped and removed with the object.
// As root, the server runs as the user "postgres" (it refuses to run as root).
class PrivatePostgres {
public:
    PrivatePostgres();  // makes the cluster and starts the server; see error()
    ~PrivatePostgres(); // stops it
    PrivatePostgres(const PrivatePostgres&) = delete;
    PrivatePostgres& operator=(const PrivatePostgres&) = delete;

    // Why the server did not start, or empty when it runs.
    const QString& error() const { return error_; }

    // A new, empty database; returns its connection string ("host=... dbname=NAME").
    QString createDatabase(const QString& name);
    QString conninfo(const QString& database) const;

    // Runs SQL through psql; its output unaligned, one row a line, columns by '|'.
    // Empty and *ok false when psql failed.
    QString query(const QString& database, const QString& sql, bool* ok = nullptr) const;
    // psql reading SQL from its standard input, for a transaction the test holds open.
    void openSession(QProcess& psql, const QString& database) const;

    // One server for the whole test program, started at first use; each test takes a
    // database of its own.
    static PrivatePostgres& shared();

    // A superuser login that must give this password (scram-sha-256) to come in; every
    // other login keeps coming in without one.
    bool addPasswordUser(const QString& user, const QString& password);

    // Fast: sessions ended, uncommitted work rolled back. Immediate: every server process
    // quits on the spot, as at a power cut; the next start recovers.
    enum class Stop { Fast, Immediate };
    bool stop(Stop mode = Stop::Fast);
    bool start(); // starts the stopped server again

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) const;
    QString bin(const QString& name) const;

    QTemporaryDir dir_;
    QString data_;
    QString socket_;
    int port_ = 0;
    QString error_;
    bool running_ = false;
};

// A transaction that holds a lock on the journal table of `database` in `mode` ("ACCESS
// EXCLUSIVE", "SHARE") until release(): how a test keeps the program's statements waiting
// on the server. held() is false when the lock was not taken.
class TableLock {
public:
    TableLock(const PrivatePostgres& server, const QString& database, const char* mode);
    ~TableLock() { release(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    bool held() const { return held_; }
    // Commits, when the session is still there, and waits for it to end; true once it has.
    bool release();

private:
    QProcess psql_;
    bool held_ = false;
};

} // namespace zvq::test
