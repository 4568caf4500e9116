#include "core/journal/lostanswer.h"

#include <algorithm>
#include <thread>

namespace zvq {
namespace {

constexpr std::chrono::milliseconds kRetryPause{50};

} // namespace

JournalAnswer LostAnswer::settle(const QByteArray& sql, const QList<QByteArray>& params,
                                 const std::function<bool(const PgResult&)>& happened,
                                 QString lostWhy, const QString& notDone, const QString& unknown) {
    const auto unknownAnswer = [&] {
        JournalAnswer a = link_.unreachable(lostWhy, unknown);
        a.kind = JournalAnswer::Kind::Unknown;
        return a;
    };
    PgConnection& conn = link_.connection();
    ServerLink::Deadline d = link_.deadline();
    const PgConnection::Backend orphan = conn.backend();
    JournalAnswer ignored;
    // A server that restarts comes back within moments: it is given the time-out.
    while (!link_.ready(d, {}, &ignored)) {
        if (PgConnection::Clock::now() + kRetryPause >= d || link_.abandoned())
            return unknownAnswer();
        std::this_thread::sleep_for(kRetryPause);
    }
    // The server process of the lost connection may still be at the statement (waiting
    // for a lock, or slow): it is ended first, and waited for, so that what the journal
    // holds afterwards is final. Found by its id and start time, never another's.
    if (!orphan.pid.isEmpty()) {
        const qint64 left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                d - PgConnection::Clock::now()).count();
        const QList<QByteArray> which{orphan.pid, orphan.started};
        conn.exec("SELECT pg_terminate_backend(pid, $3::bigint) FROM pg_stat_activity "
                   "WHERE pid = $1::int AND backend_start = $2::timestamptz",
                   which + QList<QByteArray>{QByteArray::number(std::max<qint64>(left / 2, 1))}, d);
        const PgResult alive = conn.exec("SELECT 1 FROM pg_stat_activity "
                                          "WHERE pid = $1::int AND backend_start = $2::timestamptz",
                                          which, d);
        if (!alive.ok() || alive.rows() != 0)
            return unknownAnswer();
    }
    const PgResult r = conn.exec(sql, params, d);
    if (!r.ok())
        return unknownAnswer();
    if (happened(r))
        return {};
    return link_.unreachable(lostWhy, notDone);
}

JournalAnswer LostAnswer::commit(ServerLink::Deadline d, const QString& outcome, const QByteArray& lookFor,
                                 const QList<QByteArray>& params,
                                 const std::function<bool(const PgResult&)>& happened, const QString& unknown) {
    PgConnection& conn = link_.connection();
    const PgResult r = conn.exec("COMMIT", {}, d);
    if (r.answered())
        return r.ok() ? JournalAnswer{} : link_.abandon(r, d, outcome);
    return settle(lookFor, params, happened, conn.error(), outcome, unknown);
}

} // namespace zvq
