#include "core/journal/pgconnection.h"

#include "core/journal/abandonment.h"
#include "core/journal/passwordredaction.h"

#include <libpq-fe.h>

#include <QStringList>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zvq {
namespace {

// Probes after 20 s of silence, then every 10 s; three unanswered end the connection:
// 50 s in all.
constexpr char kKeepaliveIdle[] = "20";
constexpr char kKeepaliveInterval[] = "10";
constexpr char kKeepaliveCount[] = "3";

int millisecondsLeft(PgConnection::Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - PgConnection::Clock::now());
    return left.count() <= 0 ? 0 : int(std::min<long long>(left.count(), 1 << 30));
}

// libpq's words, without the passwords it took from wherever they came (the string, a
// service file, the environment).
QString connectionError(pg_conn* conn) {
    QList<QString> secrets;
    if (PQconninfoOption* used = PQconninfo(conn)) {
        for (PQconninfoOption* o = used; o->keyword; ++o)
            if (isPasswordKeyword(o->keyword) && o->val)
                secrets << QString::fromUtf8(o->val);
        PQconninfoFree(used);
    }
    return withoutSecrets(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), secrets);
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

void PgConnection::cancel() {
    // The cancel request waits for the server without a limit of its own, so it goes its
    // own way; the caller gives the connection up at once.
    if (PGcancel* request = PQgetCancel(conn_))
        std::thread([request] {
            char buf[256];
            PQcancel(request, buf, sizeof buf);
            PQfreeCancel(request);
        }).detach();
}

void PgConnection::lose(const QString& why) {
    error_ = why;
    close();
}

bool PgConnection::waitSocket(Wait wait, Deadline deadline) {
    pollfd p[2] = {{PQsocket(conn_), 0, 0}, {abandonment_ ? abandonment_->descriptor() : -1, POLLIN, 0}};
    if (p[0].fd < 0)
        return false;
    p[0].events = short(wait == Wait::Read    ? POLLIN
                        : wait == Wait::Write ? POLLOUT
                                              : POLLIN | POLLOUT);
    for (;;) {
        const int left = millisecondsLeft(deadline);
        if (left == 0 || (abandonment_ && abandonment_->abandoned()))
            return false;
        const int r = ::poll(p, 2, left);
        if (p[1].revents)
            return false;
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

std::chrono::milliseconds PgConnection::attemptLimit(QByteArrayView connectTimeout,
                                                     std::chrono::milliseconds fallback) {
    // As libpq reads it: whole seconds, nothing or zero or less for none, two at least.
    bool ok = false;
    const long long seconds = connectTimeout.trimmed().toByteArray().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return fallback;
    return std::chrono::seconds(std::max(seconds, 2LL));
}

QList<PgConnection::Attempt> PgConnection::attempts(const QByteArray& conninfo, QString* error,
                                                    QByteArray* connectTimeout) {
    char* why = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &why);
    if (!options) {
        *error = why ? QString::fromUtf8(why).trimmed() : QStringLiteral("строка соединения неверна");
        PQfreemem(why);
        return {};
    }
    QByteArray host, hostaddr, port;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        const QByteArray value = o->val ? QByteArray(o->val) : QByteArray();
        if (qstrcmp(o->keyword, "host") == 0)
            host = value;
        else if (qstrcmp(o->keyword, "hostaddr") == 0)
            hostaddr = value;
        else if (qstrcmp(o->keyword, "port") == 0)
            port = value;
        else if (qstrcmp(o->keyword, "connect_timeout") == 0)
            *connectTimeout = value;
    }
    PQconninfoFree(options);
    const QList<QByteArray> hosts = host.isEmpty() ? QList<QByteArray>{} : host.split(',');
    const QList<QByteArray> addrs = hostaddr.isEmpty() ? QList<QByteArray>{} : hostaddr.split(',');
    const QList<QByteArray> ports = port.isEmpty() ? QList<QByteArray>{} : port.split(',');
    const qsizetype n = std::max<qsizetype>({hosts.size(), addrs.size(), 1});
    QList<Attempt> out;
    for (qsizetype i = 0; i < n; ++i)
        out << Attempt{hosts.value(i), addrs.value(i), ports.size() == 1 ? ports[0] : ports.value(i)};
    return out;
}

namespace {

// A name look-up that may be given up: getaddrinfo cannot be interrupted, so it runs on a
// thread of its own that finishes whenever the resolver answers, while the caller waits
// only until its deadline.
struct LookUp {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    QList<QByteArray> addresses;
};

std::optional<QList<QByteArray>> resolve(const QByteArray& host, PgConnection::Deadline deadline,
                                         const Abandonment* abandonment, QString* error) {
    auto state = std::make_shared<LookUp>();
    std::thread([state, host] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int status = ::getaddrinfo(host.constData(), nullptr, &hints, &found);
        QList<QByteArray> addresses;
        for (addrinfo* a = found; status == 0 && a; a = a->ai_next) {
            char text[INET6_ADDRSTRLEN] = {};
            if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0 &&
                !addresses.contains(QByteArray(text)))
                addresses << QByteArray(text);
        }
        if (found)
            ::freeaddrinfo(found);
        const std::lock_guard lock(state->mutex);
        state->status = status;
        state->addresses = std::move(addresses);
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    // In short steps, so that a link given up does not wait for the resolver.
    constexpr std::chrono::milliseconds kStep{20};
    while (!state->finished && PgConnection::Clock::now() < deadline &&
           !(abandonment && abandonment->abandoned()))
        state->done.wait_until(lock, std::min(deadline, PgConnection::Clock::now() + kStep));
    if (!state->finished) {
        *error = QStringLiteral("имя %1 не найдено вовремя").arg(QString::fromUtf8(host));
        return std::nullopt;
    }
    if (state->status != 0 || state->addresses.isEmpty()) {
        *error = QStringLiteral("имя %1 не найдено: %2")
                     .arg(QString::fromUtf8(host), QString::fromUtf8(::gai_strerror(state->status)));
        return std::nullopt;
    }
    return state->addresses;
}

bool isSocketFolder(const QByteArray& host) {
    return host.startsWith('/') || host.startsWith('@');
}

} // namespace

bool PgConnection::connect(const QByteArray& conninfo, const QByteArray& password,
                           std::chrono::milliseconds limit) {
    close();
    needsPassword_ = false;
    QByteArray connectTimeout;
    QString why;
    const QList<Attempt> places = attempts(conninfo, &why, &connectTimeout);
    if (places.isEmpty()) {
        error_ = why;
        return false;
    }
    limit = attemptLimit(connectTimeout, limit);
    // Host by host, address by address, each with its own time as libpq's connect_timeout
    // has it: a silent first host leaves time for the next.
    QStringList failures;
    for (const Attempt& place : places) {
        if (abandonment_ && abandonment_->abandoned())
            break;
        Deadline deadline = Clock::now() + limit;
        QList<QByteArray> addresses{place.hostaddr};
        if (place.hostaddr.isEmpty() && !place.host.isEmpty() && !isSocketFolder(place.host)) {
            const std::optional<QList<QByteArray>> found = resolve(place.host, deadline, abandonment_.get(), &why);
            if (!found) {
                failures << why;
                continue;
            }
            addresses = *found;
        }
        for (const QByteArray& address : addresses) {
            if (connectTo(conninfo, {place.host, address, place.port}, password, deadline))
                return true;
            failures << error_;
            if (needsPassword_)
                return false;
            deadline = Clock::now() + limit;
        }
    }
    error_ = failures.join(QStringLiteral("; "));
    return false;
}

bool PgConnection::connectTo(const QByteArray& conninfo, const Attempt& place, const QByteArray& password,
                             Deadline deadline) {
    close();
    // Keywords after the string given override it: the place is this attempt's, the
    // encoding is ours to choose. An empty value leaves the string's. A peer that vanished
    // without closing (a NAT or firewall that forgot an idle connection) is found by the
    // kernel's keepalive probes within a minute instead of after about two hours.
    const char* keys[] = {"dbname", "host", "hostaddr", "port", "password", "client_encoding",
                          "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                          nullptr};
    const char* values[] = {conninfo.constData(), place.host.constData(), place.hostaddr.constData(),
                            place.port.constData(), password.constData(), "UTF8",
                            "1", kKeepaliveIdle, kKeepaliveInterval, kKeepaliveCount, nullptr};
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

bool PgConnection::flush(Deadline deadline, std::chrono::milliseconds progress) {
    for (;;) {
        const int r = PQflush(conn_);
        if (r == 0)
            return true;
        if (r < 0 || !PQconsumeInput(conn_)) {
            lose(connectionError(conn_));
            return false;
        }
        if (!waitSocket(Wait::ReadWrite, deadline)) {
            lose(QStringLiteral("сервер не ответил вовремя"));
            return false;
        }
        // The server takes what is sent: a long upload goes on.
        deadline = std::max(deadline, Clock::now() + progress);
    }
}

// Collects the answers of one statement. Out of time, the statement is cancelled and the
// connection given up: what a half-answered connection would say next is of no use.
PgResult PgConnection::finish(Deadline deadline) {
    PgResult last;
    for (;;) {
        while (PQisBusy(conn_)) {
            if (!waitSocket(Wait::Read, deadline)) {
                cancel();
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
                           lengths.data(), nullptr, 0)) {
        lose(connectionError(conn_));
        return {};
    }
    if (!flush(deadline, {}))
        return {};
    return finish(deadline);
}

PgResult PgConnection::copyOut(const QByteArray& sql, Deadline deadline, std::chrono::milliseconds progress,
                               const std::function<bool(const char*, int)>& take) {
    PgResult started = exec(sql, {}, deadline);
    if (!started.answered() || !started.ok())
        return started;
    for (;;) {
        char* row = nullptr;
        const int n = PQgetCopyData(conn_, &row, 1);
        if (n > 0) {
            const bool more = take(row, n);
            PQfreemem(row);
            if (!more) {
                cancel();
                lose(QStringLiteral("чтение прервано"));
                return {};
            }
            // A load that keeps receiving goes on: the limit is on the wait for the next bytes.
            deadline = std::max(deadline, Clock::now() + progress);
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

PgResult PgConnection::copyIn(const QByteArray& sql, const QByteArray& data, Deadline deadline,
                              std::chrono::milliseconds progress) {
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
        deadline = std::max(deadline, Clock::now() + progress);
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
    if (!flush(deadline, progress))
        return {};
    // The server checks and stores the rows after the last of them: that takes its time.
    return finish(std::max(deadline, Clock::now() + progress));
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
