#pragma once

#include "core/journal/abandonment.h"
#include "core/journal/journalbackend.h"
#include "core/journal/pgconnection.h"
#include "core/journal/serverrowreader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace zvq {

// What one catch-up with the server brought, as the server held it at one moment.
struct ServerSync {
    QByteArray identity;       // which cluster and database the journal lives in
    QByteArray instance;       // the journal's name on the server
    quint64 mark = 0;          // the next catch-up asks for what changed from here on
    bool whole = false;        // `rows` is the whole journal, else what changed since the last mark
    ServerRows rows;
    QList<QByteArray> deleted; // identifiers deleted since the last mark, as the server's text
    qint64 count = -1;         // records the journal holds on the server, when counted
};

// The connections of one server journal and the thread they live on. Every statement, the
// connection that listens for other workstations' changes and every reconnect run on that
// thread, one after another in the order they were asked for; libpq is never touched
// anywhere else, and the thread that owns the link only posts work and receives results.
//
// While following, the link keeps a copy current: it catches up (rows changed and deleted
// since the last catch-up's mark, or the whole journal when it has none), then again
// whenever another workstation announces a change, and, when the server is out of reach,
// again after pauses growing from the reconnect interval to 30 s.
//
// The owner never waits for the link to end: giving it up (Handle's deleter) abandons the
// connect or statement under way, and the thread ends in the background; nothing the link
// says afterwards reaches the owner.
class ServerLink : public QObject {
    Q_OBJECT
public:
    using Deadline = PgConnection::Deadline;

    struct Release {
        void operator()(ServerLink* link) const { link->release(); }
    };
    using Handle = std::unique_ptr<ServerLink, Release>;
    // A link to the server of `conninfo`, its thread started.
    static Handle open(const QByteArray& conninfo);
    // Waits until the thread of every link given up has ended; false when one still runs
    // after `limit`.
    static bool waitForEndedLinks(std::chrono::milliseconds limit);

    // --- from the owner's thread -------------------------------------------------------
    // Runs the step on the link's thread once what was asked before has run, and returns
    // when it has run; the owner's window is painted meanwhile but takes no input.
    void run(const std::function<void()>& step);
    void setPassword(const QByteArray& password);
    void setTimeout(std::chrono::milliseconds timeout);
    void setReconnectInterval(std::chrono::milliseconds interval);
    // How often the idle listener is asked whether the server still answers.
    void setListenerCheckInterval(std::chrono::milliseconds interval);
    // Starts following from the catch-up mark of the journal named `instance` in the
    // cluster and database `identity` (either empty: a whole load first). Returns the
    // number of the first catch-up, for cancelLoad.
    quint64 follow(const QByteArray& identity, const QByteArray& instance, quint64 mark);
    // Catches up now, starting to follow again after a cancelled or refused catch-up; with
    // `whole`, by loading the whole journal. Returns the number of that catch-up.
    quint64 catchUpNow(bool whole);
    // Ends the catch-up numbered `generation` (from any thread), whether it runs now or is
    // still to run; following stops until catchUpNow. Any other catch-up, one asked for
    // later by an announcement included, runs as it would.
    void cancelLoad(quint64 generation);
    // The last connection attempt failed because the server wants a password, or did not
    // take the one given.
    bool needsPassword() const { return needsPassword_; }
    // Ends at once the step under way and every one after it (from any thread), for a
    // program that quits: the step's outcome stays unknown.
    void abandon() { abandonment_->abandon(); }
    bool abandoned() const { return abandonment_->abandoned(); }

    // --- on the link's thread only (each of these asserts it) ----------------------------
    PgConnection& connection() {
        assertLinkThread();
        return conn_;
    }
    Deadline deadline() const {
        assertLinkThread();
        return PgConnection::Clock::now() + timeout_;
    }
    std::chrono::milliseconds timeout() const {
        assertLinkThread();
        return timeout_;
    }
    // Connected, with the tables in place; a connection that broke since its last use is
    // opened again here. `outcome` ends the reason of a failure ("Запись не удалена.").
    bool ready(Deadline& d, const QString& outcome, JournalAnswer* answer);
    // Runs the first statement of an operation: on a connection found broken it connects
    // again and sends it once more. `lost` tells that no answer came.
    bool first(const QByteArray& sql, const QList<QByteArray>& params, Deadline& d,
               const QString& outcome, PgResult* r, JournalAnswer* answer, bool* lost = nullptr);
    // A statement of a transaction failed: the server's refusal, or the lost connection,
    // becomes the answer, and the transaction is rolled back.
    JournalAnswer abandon(const PgResult& r, Deadline d, const QString& outcome);
    JournalAnswer unreachable(const QString& what, const QString& outcome) const;
    static JournalAnswer refusal(const PgResult& r, const QString& outcome);
    // Loads the whole journal, or what changed since `mark` of journal `instance` in
    // `identity`. The whole journal when the server's is another journal, or lives in
    // another cluster or database (a dump restored elsewhere under the same address), or
    // when the server's transactions have not reached the mark (transaction ids belong to
    // a cluster: a mark from elsewhere would skip changes).
    JournalAnswer catchUp(const QByteArray& identity, const QByteArray& instance, quint64 mark, bool whole,
                          ServerSync* out);

signals:
    // Emitted on the link's thread while following.
    void synced(std::shared_ptr<const ServerSync> sync);
    // A whole load, numbered `generation`, received this many bytes of about `expected`.
    void loading(qint64 received, qint64 expected, quint64 generation);
    // The journal is brought to this program's schema: so many of its rows are checked.
    void upgraded(qint64 checked, qint64 rows);
    // A catch-up failed: unreachable (following goes on trying), refused (following waits
    // for catchUpNow) or a load cancelled.
    void catchUpFailed(JournalAnswer answer);

private:
    // The connections and the following state are the link thread's alone: a step that
    // reached them from elsewhere would race the thread.
    void assertLinkThread() const {
        Q_ASSERT_X(QThread::currentThread() == thread(), "ServerLink", "called off the link's thread");
    }
    explicit ServerLink(const QByteArray& conninfo);
    ~ServerLink() override;
    void release();
    // Why a connection attempt failed: a password the server wants or refused, or no way
    // to the server.
    JournalAnswer connectFailure(const PgConnection& c, const QString& outcome);
    bool ensureSchema(const QString& outcome, JournalAnswer* answer);
    bool readRows(const QByteArray& sql, Deadline d, qint64 expected, bool progress, ServerRows* out,
                  JournalAnswer* answer, const QString& outcome);
    void catchUpFollowing();
    void askCatchUp();
    bool listen(JournalAnswer* answer);
    void readNotifications();
    void checkListener();
    void listenerLost();
    void lostServer(const JournalAnswer& answer);

    std::shared_ptr<Abandonment> abandonment_;
    QByteArray conninfo_;
    QByteArray password_;
    std::atomic<bool> needsPassword_ = false;
    // Every catch-up has a number: asked for by the owner (requested_, until it runs) or
    // given when it runs; the one running, and the last one cancelled.
    std::atomic<quint64> nextGeneration_ = 1;
    std::atomic<quint64> running_ = 0;
    std::atomic<quint64> cancelled_ = 0;
    quint64 requested_ = 0;
    bool cancelled() const;
    std::chrono::milliseconds timeout_ = kLogTimeout;
    PgConnection conn_;
    bool schemaReady_ = false;
    bool counted_ = false; // a catch-up compared the number of records

    // Following.
    bool following_ = false;
    bool paused_ = false; // after a cancelled or refused catch-up
    bool asked_ = false;  // a catch-up is posted
    QByteArray identity_;
    QByteArray instance_;
    quint64 mark_ = 0;
    std::unique_ptr<PgConnection> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer* listenerCheck_ = nullptr;
    std::chrono::milliseconds listenerCheckEvery_{20000};
    QTimer* reconnect_ = nullptr;
    std::chrono::milliseconds reconnectFirst_{1000};
    std::chrono::milliseconds reconnectPause_{1000};
};

} // namespace zvq
