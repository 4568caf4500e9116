#include "core/journal/serverlink.h"

#include "core/base/offthread.h"
#include "core/journal/passwordredaction.h"
#include "core/journal/serverreason.h"
#include "core/journal/serverrowreader.h"
#include "core/journal/serverschema.h"
#include "core/journal/serverschemastep.h"
#include "core/journal/servertext.h"

#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace zvq {
namespace {

constexpr std::chrono::milliseconds kLongestReconnectPause{30000};
// Even from a first pause of nothing (tests) the pauses grow: a server that stays away is
// never asked in a busy loop.
constexpr std::chrono::milliseconds kShortestGrowingPause{10};
constexpr std::chrono::milliseconds kProgressEvery{100};

QString serverMessage(const PgResult& r) {
    QString m = r.message();
    if (!r.detail().isEmpty())
        m += QStringLiteral(" (") + r.detail() + u')';
    return m + QStringLiteral(" [") + QString::fromLatin1(r.sqlstate()) + u']';
}

} // namespace

// The threads of links given up. Each ends by itself soon after (its waits are abandoned);
// kept here to be deleted once it has, and waited for a moment when the program ends.
class EndingThreads {
public:
    static EndingThreads& instance() {
        static EndingThreads threads;
        return threads;
    }
    ~EndingThreads() { waitAll(std::chrono::milliseconds(2000)); }
    void add(QThread* thread) {
        const std::lock_guard lock(mutex_);
        deleteEnded();
        threads_.push_back(thread);
    }
    bool waitAll(std::chrono::milliseconds limit) {
        const QDeadlineTimer until(limit);
        const std::lock_guard lock(mutex_);
        for (QThread* t : threads_)
            t->wait(until);
        deleteEnded();
        return threads_.empty();
    }

private:
    void deleteEnded() {
        std::erase_if(threads_, [](QThread* t) {
            if (!t->isFinished())
                return false;
            t->wait();
            delete t;
            return true;
        });
    }
    std::mutex mutex_;
    std::vector<QThread*> threads_;
};

ServerLink::Handle ServerLink::open(const QByteArray& conninfo) {
    return Handle(new ServerLink(conninfo));
}

bool ServerLink::waitForEndedLinks(std::chrono::milliseconds limit) {
    return EndingThreads::instance().waitAll(limit);
}

ServerLink::ServerLink(const QByteArray& conninfo)
    : abandonment_(std::make_shared<Abandonment>()), conninfo_(conninfo) {
    conn_.setAbandonment(abandonment_);
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("journal server"));
    moveToThread(thread);
    thread->start();
}

ServerLink::~ServerLink() = default;

void ServerLink::release() {
    // The owner is going: nothing said from now on reaches it, the wait under way ends at
    // once, and the steps still queued do nothing.
    disconnect();
    abandonment_->abandon();
    QThread* thread = this->thread();
    // What lives on the thread goes with it: the timers, the notifier, the connections.
    QMetaObject::invokeMethod(this, [this] {
        notifier_.reset();
        listener_.reset();
        conn_.close();
        deleteLater();
        QThread::currentThread()->quit();
    });
    EndingThreads::instance().add(thread);
}

void ServerLink::run(const std::function<void()>& step) {
    // Shared: the link's thread may still be leaving finish() when the wait here is over.
    auto promise = std::make_shared<QPromise<void>>();
    const QFuture<void> done = promise->future();
    promise->start();
    QMetaObject::invokeMethod(this, [&step, promise] {
        step();
        promise->finish();
    });
    waitPainting(done);
}

void ServerLink::setPassword(const QByteArray& password) {
    QMetaObject::invokeMethod(this, [this, password] { password_ = password; });
}

void ServerLink::setTimeout(std::chrono::milliseconds timeout) {
    QMetaObject::invokeMethod(this, [this, timeout] { timeout_ = timeout; });
}

void ServerLink::setReconnectInterval(std::chrono::milliseconds interval) {
    QMetaObject::invokeMethod(this, [this, interval] {
        reconnectFirst_ = interval;
        reconnectPause_ = interval;
    });
}

void ServerLink::setListenerCheckInterval(std::chrono::milliseconds interval) {
    QMetaObject::invokeMethod(this, [this, interval] { listenerCheckEvery_ = interval; });
}

quint64 ServerLink::follow(const QByteArray& identity, const QByteArray& instance, quint64 mark) {
    const quint64 generation = nextGeneration_++;
    QMetaObject::invokeMethod(this, [this, identity, instance, mark, generation] {
        requested_ = generation;
        following_ = true;
        counted_ = false;
        paused_ = false;
        identity_ = identity;
        instance_ = instance;
        mark_ = mark;
        askCatchUp();
    });
    return generation;
}

quint64 ServerLink::catchUpNow(bool whole) {
    const quint64 generation = nextGeneration_++;
    QMetaObject::invokeMethod(this, [this, whole, generation] {
        if (!following_)
            return;
        requested_ = generation;
        paused_ = false;
        if (whole)
            instance_.clear();
        askCatchUp();
    });
    return generation;
}

void ServerLink::cancelLoad(quint64 generation) {
    cancelled_ = generation;
}

bool ServerLink::cancelled() const {
    const quint64 running = running_;
    return (running != 0 && cancelled_ == running) || abandonment_->abandoned();
}

void ServerLink::askCatchUp() {
    assertLinkThread();
    if (asked_)
        return;
    asked_ = true;
    QMetaObject::invokeMethod(this, [this] {
        asked_ = false;
        catchUpFollowing();
    }, Qt::QueuedConnection);
}

JournalAnswer ServerLink::unreachable(const QString& what, const QString& outcome) const {
    assertLinkThread();
    const ServerReason why = ServerReason::of(withoutPasswords(what, conninfo_, password_));
    return {JournalAnswer::Kind::Unreachable,
            QStringLiteral("Нет связи с сервером журнала: ") + why.text() + QStringLiteral("\r\n") + outcome};
}

JournalAnswer ServerLink::refusal(const PgResult& r, const QString& outcome) {
    return {JournalAnswer::Kind::Refused,
            QStringLiteral("Сервер журнала отказал: %1\r\n%2").arg(serverMessage(r), outcome)};
}

JournalAnswer ServerLink::connectFailure(const PgConnection& c, const QString& outcome) {
    assertLinkThread();
    needsPassword_ = c.needsPassword();
    if (!needsPassword_)
        return unreachable(c.error(), outcome);
    JournalAnswer a{JournalAnswer::Kind::Refused,
                    password_.isEmpty()
                        ? QStringLiteral("Сервер журнала требует пароль.\r\n") + outcome
                        : QStringLiteral("Сервер журнала не принял пароль.\r\nПодробности: ") +
                              withoutPasswords(c.error(), conninfo_, password_).simplified() +
                              QStringLiteral("\r\n") + outcome};
    // A password the server did not take is asked for again.
    password_.clear();
    return a;
}

bool ServerLink::ready(Deadline& d, const QString& outcome, JournalAnswer* answer) {
    assertLinkThread();
    if (!conn_.isOpen()) {
        if (!conn_.connect(conninfo_, password_, timeout_)) {
            *answer = connectFailure(conn_, outcome);
            return false;
        }
        needsPassword_ = false;
        // The connection may have taken a host or two: the statements get their time anew.
        d = std::max(d, deadline());
    }
    if (schemaReady_)
        return true;
    if (!ensureSchema(outcome, answer))
        return false;
    // A step may have taken long: the statements get their time anew.
    d = std::max(d, deadline());
    return true;
}

bool ServerLink::first(const QByteArray& sql, const QList<QByteArray>& params, Deadline& d,
                       const QString& outcome, PgResult* r, JournalAnswer* answer, bool* lost) {
    assertLinkThread();
    const bool reused = conn_.isOpen();
    if (!ready(d, outcome, answer))
        return false;
    *r = conn_.exec(sql, params, d);
    if (!r->answered() && reused) {
        if (!ready(d, outcome, answer))
            return false;
        *r = conn_.exec(sql, params, d);
    }
    if (!r->answered()) {
        *answer = unreachable(conn_.error(), outcome);
        if (lost)
            *lost = true;
        return false;
    }
    if (!r->ok()) {
        *answer = refusal(*r, outcome);
        return false;
    }
    return true;
}

JournalAnswer ServerLink::abandon(const PgResult& r, Deadline d, const QString& outcome) {
    assertLinkThread();
    const JournalAnswer a = r.answered() ? refusal(r, outcome) : unreachable(conn_.error(), outcome);
    conn_.exec("ROLLBACK", {}, d);
    return a;
}

bool ServerLink::ensureSchema(const QString& outcome, JournalAnswer* answer) {
    assertLinkThread();
    JournalSchemaStep step(conn_, timeout_);
    step.setProgress([this](qint64 checked, qint64 rows) { emit upgraded(checked, rows); });
    const JournalSchemaStep::Result r = step.run();
    switch (r.kind) {
    case JournalSchemaStep::Result::Kind::Done:
        schemaReady_ = true;
        return true;
    case JournalSchemaStep::Result::Kind::Refused:
        *answer = {JournalAnswer::Kind::Refused, r.why + QStringLiteral("\r\n") + outcome};
        return false;
    case JournalSchemaStep::Result::Kind::NotFinished:
        *answer = {JournalAnswer::Kind::Unreachable, withoutPasswords(r.why, conninfo_, password_) +
                                                         QStringLiteral("\r\n") + outcome};
        return false;
    case JournalSchemaStep::Result::Kind::Failed:
        break;
    }
    *answer = r.failed.answered() ? refusal(r.failed, outcome) : unreachable(conn_.error(), outcome);
    return false;
}

bool ServerLink::readRows(const QByteArray& sql, Deadline d, qint64 expected, bool progress,
                          ServerRows* out, JournalAnswer* answer, const QString& outcome) {
    assertLinkThread();
    ServerRowReader reader(expected);
    qint64 received = 0;
    auto reported = PgConnection::Clock::now();
    const PgResult r = conn_.copyOut(
        "COPY (" + sql + ") TO STDOUT", d, timeout_, [&](const char* row, int size) {
            if (cancelled())
                return false;
            received += size;
            if (progress && PgConnection::Clock::now() - reported >= kProgressEvery) {
                reported = PgConnection::Clock::now();
                emit loading(received, expected, running_);
            }
            reader.take(row, size);
            return true;
        });
    if (cancelled()) {
        *answer = {JournalAnswer::Kind::Cancelled, {}};
        return false;
    }
    if (!r.answered()) {
        *answer = unreachable(conn_.error(), outcome);
        return false;
    }
    if (!r.ok() || reader.malformed()) {
        *answer = refusal(r, outcome);
        return false;
    }
    *out = reader.finish();
    return true;
}

JournalAnswer ServerLink::catchUp(const QByteArray& identity, const QByteArray& instance, quint64 mark,
                                  bool whole, ServerSync* out) {
    assertLinkThread();
    const QString notRead = QStringLiteral("Журнал не прочитан.");
    JournalAnswer answer;
    Deadline d = deadline();
    PgResult r;
    // One snapshot for the mark and the rows: whatever commits later, or was still under
    // way then, has a transaction at or past the mark and comes with the next catch-up.
    if (!first("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, d, notRead, &r, &answer))
        return answer;
    r = conn_.exec("SELECT pg_snapshot_xmin(pg_current_snapshot()), (SELECT id FROM journal_instance), "
                   "pg_table_size('journal'), pg_snapshot_xmax(pg_current_snapshot()), "
                   "'cluster ' || (SELECT system_identifier FROM pg_control_system()) || "
                   "' database ' || current_database()",
                   {}, d);
    if (!r.ok() || r.rows() != 1)
        return abandon(r, d, notRead);
    out->mark = quint64(serverNumber(r.value(0, 0)));
    out->instance = r.value(0, 1).toByteArray();
    out->identity = r.value(0, 4).toByteArray();
    out->whole = whole || instance.isEmpty() || out->instance != instance || out->identity != identity ||
                 quint64(serverNumber(r.value(0, 3))) < mark;
    // Counting reads the whole table: done once for a copy this link has not checked yet.
    if (!out->whole && !counted_) {
        r = conn_.exec("SELECT count(*) FROM journal", {}, d);
        if (!r.ok() || r.rows() != 1)
            return abandon(r, d, notRead);
        out->count = serverNumber(r.value(0, 0));
    }
    // The room for the rows is reserved from the size they take on the server, about what
    // they take in the file's encoding, instead of grown, copied and faulted in.
    const qint64 expected = out->whole ? serverNumber(r.value(0, 2)) : 0;
    QByteArray rows = selectJournalRows();
    if (!out->whole)
        rows += " WHERE changed >= '" + QByteArray::number(mark) + "'::xid8";
    if (!readRows(rows, d, expected, out->whole, &out->rows, &answer, notRead)) {
        if (conn_.isOpen())
            conn_.exec("ROLLBACK", {}, d);
        return answer;
    }
    d = std::max(d, deadline());
    if (!out->whole) {
        r = conn_.exec("SELECT record_id FROM journal_deleted WHERE changed >= $1::xid8",
                       {QByteArray::number(mark)}, d);
        if (!r.ok())
            return abandon(r, d, notRead);
        for (int row = 0; row < r.rows(); ++row)
            out->deleted << r.value(row, 0).toByteArray();
    }
    r = conn_.exec("COMMIT", {}, d);
    if (!r.ok())
        return abandon(r, d, notRead);
    if (out->whole)
        out->count = out->rows.table.count();
    counted_ = true;
    return {};
}

// --- following ----------------------------------------------------------------------------

void ServerLink::catchUpFollowing() {
    assertLinkThread();
    if (!following_ || paused_ || abandonment_->abandoned())
        return;
    if (reconnect_)
        reconnect_->stop();
    const quint64 generation = requested_ != 0 ? requested_ : nextGeneration_++;
    requested_ = 0;
    JournalAnswer answer;
    if (cancelled_ == generation) {
        // Cancelled before it could run (the link was busy with another step).
        paused_ = true;
        emit catchUpFailed({JournalAnswer::Kind::Cancelled, {}});
        return;
    }
    if (!listen(&answer))
        return lostServer(answer);
    auto sync = std::make_shared<ServerSync>();
    running_ = generation;
    answer = catchUp(identity_, instance_, mark_, false, sync.get());
    running_ = 0;
    if (!answer.done()) {
        if (answer.kind == JournalAnswer::Kind::Unreachable)
            return lostServer(answer);
        // Cancelled, or refused: nothing is asked again until the user says so.
        paused_ = true;
        emit catchUpFailed(answer);
        return;
    }
    reconnectPause_ = reconnectFirst_;
    identity_ = sync->identity;
    instance_ = sync->instance;
    mark_ = sync->mark;
    emit synced(std::move(sync));
}

bool ServerLink::listen(JournalAnswer* answer) {
    assertLinkThread();
    if (listener_ && listener_->isOpen())
        return true;
    notifier_.reset();
    if (!listener_) {
        listener_ = std::make_unique<PgConnection>();
        listener_->setAbandonment(abandonment_);
    }
    if (!listener_->connect(conninfo_, password_, timeout_)) {
        *answer = connectFailure(*listener_, QStringLiteral("Журнал не прочитан."));
        return false;
    }
    if (!listener_->exec(QByteArray("LISTEN ") + kJournalChannel, {}, deadline()).ok()) {
        *answer = unreachable(listener_->error(), QStringLiteral("Журнал не прочитан."));
        listener_->close();
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listener_->socket(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ServerLink::readNotifications);
    if (!listenerCheck_) {
        listenerCheck_ = new QTimer(this);
        connect(listenerCheck_, &QTimer::timeout, this, &ServerLink::checkListener);
    }
    listenerCheck_->start(listenerCheckEvery_);
    return true;
}

// A listener only ever receives: a connection that a firewall or a NAT forgot between
// offices stays open and deaf, and no announcement comes. Asked now and then, a server
// that does not answer is taken as lost, as when the connection breaks.
void ServerLink::checkListener() {
    assertLinkThread();
    if (!listener_ || !listener_->isOpen() || abandonment_->abandoned())
        return;
    if (!listener_->exec("SELECT 1", {}, deadline()).ok())
        return listenerLost();
    // Announcements that came with the answer were kept aside by libpq.
    if (!listener_->notifications().empty())
        askCatchUp();
}

void ServerLink::readNotifications() {
    assertLinkThread();
    if (abandonment_->abandoned())
        return;
    if (!listener_->readInput())
        return listenerLost();
    // Whatever was announced, one catch-up brings it all.
    if (!listener_->notifications().empty())
        askCatchUp();
}

void ServerLink::listenerLost() {
    assertLinkThread();
    lostServer(unreachable(listener_->error(), QStringLiteral("Журнал показан на время обрыва связи.")));
}

void ServerLink::lostServer(const JournalAnswer& answer) {
    assertLinkThread();
    notifier_.reset();
    if (listenerCheck_)
        listenerCheck_->stop();
    if (abandonment_->abandoned())
        return;
    if (listener_)
        listener_->close();
    if (answer.kind == JournalAnswer::Kind::Refused) {
        paused_ = true;
        emit catchUpFailed(answer);
        return;
    }
    emit catchUpFailed(answer);
    if (!reconnect_) {
        reconnect_ = new QTimer(this);
        reconnect_->setSingleShot(true);
        connect(reconnect_, &QTimer::timeout, this, &ServerLink::catchUpFollowing);
    }
    reconnect_->start(reconnectPause_);
    // A server that stays away is asked less and less often.
    reconnectPause_ = std::min(std::max({2 * reconnectPause_, reconnectFirst_, kShortestGrowingPause}),
                               kLongestReconnectPause);
}

} // namespace zvq
