#include "core/journal/pgconnection.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cerrno>
#include <thread>

namespace zvq {
namespace {

int millisecondsLeft(PgConnection::Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - PgConnection::Clock::now());
    return left.count() <= 0 ? 0 : int(std::min<long long>(left.count(), 1 << 30));
}

QString connectionError(pg_conn* conn) {
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

} // namespace

PgConnection::~PgConnection() {
    close();
}

void PgConnection::close() {
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

void PgConnection::lose(const QString& why) {
    error_ = why;
    close();
}

bool PgConnection::waitSocket(Wait wait, Deadline deadline) {
    pollfd p{PQsocket(conn_), 0, 0};
    if (p.fd < 0)
        return false;
    p.events = short(wait == Wait::Read    ? POLLIN
                     : wait == Wait::Write ? POLLOUT
                                           : POLLIN | POLLOUT);
    for (;;) {
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return false;
        const int r = ::poll(&p, 1, left);
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

bool PgConnection::connect(const QByteArray& conninfo, const QByteArray& password,
                           Deadline deadline) {
    close();
    needsPassword_ = false;
    // Keywords after the string given override it: the encoding is ours to choose.
    const char* keys[] = {"dbname", "password", "client_encoding", nullptr};
    const char* values[] = {conninfo.constData(), password.isEmpty() ? nullptr : password.constData(),
                            "UTF8", nullptr};
    if (password.isEmpty()) {
        keys[1] = "client_encoding";
        values[1] = "UTF8";
        keys[2] = nullptr;
        values[2] = nullptr;
    }
    conn_ = PQconnectStartParams(keys, values, 1);
    if (!conn_) {
        error_ = QStringLiteral("нет памяти для соединения");
        return false;
    }
    if (PQstatus(conn_) == CONNECTION_BAD) {
        lose(connectionError(conn_));
        return false;
    }
    PostgresPollingStatusType s = PGRES_POLLING_WRITING;
    for (;;) {
        if (s == PGRES_POLLING_OK)
            break;
        if (s == PGRES_POLLING_FAILED) {
            // Asked for one, or refused the one given.
            needsPassword_ = PQconnectionNeedsPassword(conn_) ||
                             (!password.isEmpty() && PQconnectionUsedPassword(conn_));
            lose(connectionError(conn_));
            return false;
        }
        if (!waitSocket(s == PGRES_POLLING_READING ? Wait::Read : Wait::Write, deadline)) {
            lose(QStringLiteral("сервер не ответил вовремя"));
            return false;
        }
        s = PQconnectPoll(conn_);
    }
    // The server's notices and a closing word on a broken connection are not for stderr:
    // what matters reaches the caller as a result or an error.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    if (PQsetnonblocking(conn_, 1) != 0) {
        lose(connectionError(conn_));
        return false;
    }
    error_.clear();
    const PgResult me = exec("SELECT pid, backend_start FROM pg_stat_activity WHERE pid = pg_backend_pid()",
                             {}, deadline);
    if (!me.answered())
        return false;
    backend_ = me.ok() && me.rows() == 1
                   ? Backend{me.value(0, 0).toByteArray(), me.value(0, 1).toByteArray()}
                   : Backend{};
    return true;
}

int PgConnection::socket() const {
    return conn_ ? PQsocket(conn_) : -1;
}

bool PgConnection::flush(Deadline deadline) {
    for (;;) {
        const int r = PQflush(conn_);
        if (r == 0)
            return true;
        if (r < 0 || !waitSocket(Wait::ReadWrite, deadline))
            return false;
        if (!PQconsumeInput(conn_))
            return false;
    }
}

// Collects the answers of one statement. Out of time, the statement is cancelled and the
// connection given up: what a half-answered connection would say next is of no use.
PgResult PgConnection::finish(Deadline deadline) {
    PgResult last;
    for (;;) {
        while (PQisBusy(conn_)) {
            if (!waitSocket(Wait::Read, deadline)) {
                // The cancel request waits for the server without a limit of its own, so
                // it goes its own way; the connection is given up at once.
                if (PGcancel* cancel = PQgetCancel(conn_))
                    std::thread([cancel] {
                        char buf[256];
                        PQcancel(cancel, buf, sizeof buf);
                        PQfreeCancel(cancel);
                    }).detach();
                lose(QStringLiteral("сервер не ответил вовремя"));
                return {};
            }
            if (!PQconsumeInput(conn_)) {
                lose(connectionError(conn_));
                return {};
            }
        }
        pg_result* r = PQgetResult(conn_);
        if (!r)
            break;
        const ExecStatusType s = PQresultStatus(r);
        // The first error is the one that says why; the results after it say less.
        if (!last.answered() || last.ok())
            last = PgResult(r);
        else
            PQclear(r);
        if (s == PGRES_COPY_OUT || s == PGRES_COPY_IN || s == PGRES_COPY_BOTH)
            return last;
    }
    if (!last.answered() || PQstatus(conn_) == CONNECTION_BAD) {
        lose(connectionError(conn_));
        return {};
    }
    return last;
}

PgResult PgConnection::exec(const QByteArray& sql, const QList<QByteArray>& params,
                            Deadline deadline) {
    if (!conn_)
        return {};
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(size_t(params.size()));
    for (const QByteArray& p : params) {
        values.push_back(p.constData());
        lengths.push_back(int(p.size()));
    }
    if (!PQsendQueryParams(conn_, sql.constData(), int(params.size()), nullptr, values.data(),
                           lengths.data(), nullptr, 0) ||
        !flush(deadline)) {
        lose(connectionError(conn_));
        return {};
    }
    return finish(deadline);
}

PgResult PgConnection::copyOut(const QByteArray& sql, Deadline deadline,
                               const std::function<void(const char*, int)>& take) {
    PgResult started = exec(sql, {}, deadline);
    if (!started.answered() || !started.ok())
        return started;
    for (;;) {
        char* row = nullptr;
        const int n = PQgetCopyData(conn_, &row, 1);
        if (n > 0) {
            take(row, n);
            PQfreemem(row);
            continue;
        }
        if (n == 0) {
            if (!waitSocket(Wait::Read, deadline) || !PQconsumeInput(conn_)) {
                lose(QStringLiteral("сервер не ответил вовремя"));
                return {};
            }
            continue;
        }
        break; // -1: done, -2: failed; the result says which
    }
    return finish(deadline);
}

PgResult PgConnection::copyIn(const QByteArray& sql, const QByteArray& data, Deadline deadline) {
    PgResult started = exec(sql, {}, deadline);
    if (!started.answered() || !started.ok())
        return started;
    constexpr qsizetype kChunk = 1 << 16;
    for (qsizetype at = 0; at < data.size();) {
        const int n = int(std::min(kChunk, data.size() - at));
        const int r = PQputCopyData(conn_, data.constData() + at, n);
        if (r < 0) {
            lose(connectionError(conn_));
            return {};
        }
        if (r == 0) {
            if (!waitSocket(Wait::Write, deadline)) {
                lose(QStringLiteral("сервер не ответил вовремя"));
                return {};
            }
            continue;
        }
        at += n;
    }
    for (;;) {
        const int r = PQputCopyEnd(conn_, nullptr);
        if (r < 0) {
            lose(connectionError(conn_));
            return {};
        }
        if (r == 1)
            break;
        if (!waitSocket(Wait::Write, deadline)) {
            lose(QStringLiteral("сервер не ответил вовремя"));
            return {};
        }
    }
    if (!flush(deadline)) {
        lose(connectionError(conn_));
        return {};
    }
    return finish(deadline);
}

bool PgConnection::readInput() {
    if (!conn_)
        return false;
    if (!PQconsumeInput(conn_) || PQstatus(conn_) == CONNECTION_BAD) {
        lose(connectionError(conn_));
        return false;
    }
    return true;
}

std::vector<PgConnection::Notification> PgConnection::notifications() {
    std::vector<Notification> out;
    if (!conn_)
        return out;
    while (PGnotify* n = PQnotifies(conn_)) {
        out.push_back({QByteArray(n->relname), QByteArray(n->extra)});
        PQfreemem(n);
    }
    return out;
}

} // namespace zvq
