#pragma once

#include "core/journal/pgresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;

namespace zvq {

class Abandonment;

// One connection to a PostgreSQL server through libpq, every step bounded by a deadline:
// the asynchronous calls wait on the connection's socket until the answer arrives or the
// time is up, and a statement still running then is cancelled and the connection closed
// (the server rolls back what was not committed). Not shared between threads.
class PgConnection {
public:
    using Clock = std::chrono::steady_clock;
    using Deadline = Clock::time_point;

    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // A libpq connection string or postgresql:// URI; `password`, when not empty, is
    // given besides it. The client encoding is UTF-8 whatever the environment says. Each
    // host and each of its addresses is tried in turn, each attempt (its name look-up
    // included) given `limit`, or the string's connect_timeout when it has one.
    bool connect(const QByteArray& conninfo, const QByteArray& password, std::chrono::milliseconds limit);
    // The time of one attempt for a connect_timeout value, as libpq counts it.
    static std::chrono::milliseconds attemptLimit(QByteArrayView connectTimeout,
                                                  std::chrono::milliseconds fallback);
    bool isOpen() const { return conn_ != nullptr; }
    // Once `abandonment` is said, every wait of this connection, a name look-up's included,
    // ends at once as if the time were up.
    void setAbandonment(std::shared_ptr<const Abandonment> abandonment) { abandonment_ = std::move(abandonment); }
    void close();
    // The last connection attempt failed because the server wants a password, or did not
    // take the one given.
    bool needsPassword() const { return needsPassword_; }
    // Why the connection failed or broke, as libpq says it.
    const QString& error() const { return error_; }
    // The server process of the last connection opened (its id and start time), also
    // after it broke: it may still be working on a statement whose answer was lost.
    struct Backend {
        QByteArray pid;
        QByteArray started;
    };
    const Backend& backend() const { return backend_; }

    // Runs one statement with text parameters. No answer (see PgResult::answered) when the
    // connection broke or the deadline passed; the connection is closed then.
    PgResult exec(const QByteArray& sql, const QList<QByteArray>& params, Deadline deadline);
    // COPY ... TO STDOUT: each row as libpq hands it over (text format, ending in '\n').
    // Past the deadline it goes on while rows keep coming, each within `progress`. When
    // `take` returns false the statement is cancelled and the connection closed.
    PgResult copyOut(const QByteArray& sql, Deadline deadline, std::chrono::milliseconds progress,
                     const std::function<bool(const char* row, int size)>& take);
    // COPY ... FROM STDIN with the whole text-format data; goes on past the deadline while
    // the server keeps taking data, each part within `progress`.
    PgResult copyIn(const QByteArray& sql, const QByteArray& data, Deadline deadline,
                    std::chrono::milliseconds progress);

    // For LISTEN: the socket to watch, and the notifications that arrived. readInput()
    // returns false when the connection broke (it is closed then).
    int socket() const;
    bool readInput();
    struct Notification {
        QByteArray channel;
        QByteArray payload;
    };
    std::vector<Notification> notifications();

private:
    // One place a connection is tried at: a host as the string names it, its address and port.
    struct Attempt {
        QByteArray host;
        QByteArray hostaddr;
        QByteArray port;
    };
    static QList<Attempt> attempts(const QByteArray& conninfo, QString* error, QByteArray* connectTimeout);
    bool connectTo(const QByteArray& conninfo, const Attempt& place, const QByteArray& password,
                   Deadline deadline);
    enum class Wait { Read, Write, ReadWrite };
    bool waitSocket(Wait wait, Deadline deadline);
    bool flush(Deadline deadline, std::chrono::milliseconds progress);
    PgResult finish(Deadline deadline);
    void cancel();
    void lose(const QString& why);

    pg_conn* conn_ = nullptr;
    std::shared_ptr<const Abandonment> abandonment_;
    bool needsPassword_ = false;
    QString error_;
    Backend backend_;
};

} // namespace zvq
