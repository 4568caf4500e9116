#pragma once

#include "core/journal/journalbackend.h"
#include "core/journal/pgconnection.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace zvq {

// The journal on a PostgreSQL server, shared by every workstation that connects to it.
//
// One row per record in the table "journal": the 107 fields as text columns named after
// what they hold, the identifier unique, an insertion position that orders the journal
// and a row version that every edit raises. The tables and the function that makes
// identifiers are created on first use, with a schema version in "journal_schema".
//
// Values are cp1251 bytes in the program and UTF-8 text on the server, through the
// program's own cp1251 table. A server's text cannot hold the character U+0000, so the
// byte 0x00 is stored as U+2400 ("␀") and read back as 0x00; cp1251 has no byte for
// U+2400, so no other value turns into it and every value a record can hold comes back
// exactly.
//
// This copy holds the whole journal in a JournalTable, read in one COPY. Every change is
// one transaction that also announces itself (NOTIFY "zvq_journal": operation, row
// version, identifier); after listen() this copy follows the others' changes as they are
// announced and says so with changed(). Each connection attempt and each wait for the
// server's next bytes is bounded by the time-out; when the answer to a commit is lost, it
// connects again and looks whether the change happened, and faultText() says which.
//
// Every column is checked on the server (schema 2) to hold only what "Journal.dat" can: a
// journal made by schema 1 takes the checks once its rows pass them.
class ServerJournal : public QObject, public JournalBackend {
    Q_OBJECT
public:
    explicit ServerJournal(const QString& conninfo, QObject* parent = nullptr);
    ~ServerJournal() override;

    // Why a connection string cannot be used, or empty: a password is never kept in one.
    static QString conninfoProblem(const QString& conninfo);
    // The column of field k.
    static QByteArray columnName(int k);
    // A field's cp1251 bytes as the server's UTF-8 text, and back.
    static QByteArray toServerText(QByteArrayView bytes);
    static QByteArray fromServerText(QByteArrayView text);

    // A password the user typed, kept for this run only.
    void setPassword(const QByteArray& password) { password_ = password; }
    // The last failure was the server asking for a password.
    bool needsPassword() const { return needsPassword_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // Runs the steps that wait for the server, as Journal::setBlockingRunner.
    void setBlockingRunner(Journal::BlockingRunner runner) { runner_ = std::move(runner); }
    // How long to wait before connecting again after the listening connection broke; each
    // failed attempt doubles the pause, up to 30 s.
    void setReconnectInterval(std::chrono::milliseconds interval);
    // The pause before the next attempt to connect again.
    std::chrono::milliseconds reconnectPause() const { return reconnectPause_; }
    // Since when the server has been out of reach for following it (after listen()); null
    // while it is reached. The table is then as it was at that time.
    QDateTime unreachableSince() const { return unreachableSince_; }
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    const JournalTable& table() const override { return table_; }
    quint64 revision() const override { return revision_; }
    JournalResult open() override;
    JournalResult reload() override;
    JournalResult add(JournalRecord& record) override;
    JournalResult edit(const QString& id, const RecordEdit& edited, const RecordEdit& shown,
                       bool* found) override;
    JournalResult remove(const QString& id) override;
    QString faultText() const override { return fault_; }

    // Follows the changes the server announces; call after open().
    bool listen();

    // Tries the connection and the schema: empty when the journal can be used, else why not.
    QString probe();
    // Appends every record of `records` in order, identifiers kept, in one transaction.
    // Unchanged, with the reason in *refusal: unless `append`, a journal that holds records
    // is left alone; a record whose identifier the journal already holds is never added.
    struct AppendRefusal {
        bool notEmpty = false;
        QString existingId;
    };
    JournalResult appendAll(const JournalTable& records, bool append, AppendRefusal* refusal);

signals:
    // The table changed by a change another copy made (after listen()).
    void changed();
    // unreachableSince() changed.
    void reachabilityChanged();

private:
    using Deadline = PgConnection::Deadline;
    struct Loaded;
    enum class Happened { Yes, No, Unknown };
    void blocking(const std::function<void()>& step);
    Deadline deadline() const;
    bool ready(PgConnection& c, Deadline& d, const QString& outcome);
    bool ensureSchema(PgConnection& c, Deadline d, const QString& outcome);
    bool first(const QByteArray& sql, const QList<QByteArray>& params, Deadline& d,
               const QString& outcome, PgResult* r, bool* lost = nullptr);
    bool load(Deadline d, Loaded* out);
    void take(Loaded&& loaded);
    JournalResult fullLoad();
    Happened lookUp(const QByteArray& sql, const QList<QByteArray>& params,
                    const std::function<bool(const PgResult&)>& happened);
    void placeRow(qint64 position, qint64 version, const JournalRecord& record);
    void dropRow(const QString& id);
    void setFault(const QString& what, const QString& outcome);
    void serverRefused(const PgResult& r, const QString& outcome);
    // A statement of a transaction failed: the server's refusal, or the lost connection,
    // becomes the fault, and the transaction is rolled back.
    void abandonTransaction(PgConnection& c, const PgResult& r, Deadline d, const QString& outcome);
    void readNotifications();
    void applyNotifications();
    void reconnectListener();
    void scheduleReconnect();
    void setReachable(bool reachable);

    QByteArray conninfo_;
    QByteArray password_;
    bool needsPassword_ = false;
    std::chrono::milliseconds timeout_ = kLogTimeout;
    Journal::BlockingRunner runner_;
    PgConnection conn_;
    bool schemaReady_ = false;
    QString fault_;

    JournalTable table_;
    std::vector<qint64> positions_;      // of each record of the table
    struct Row {
        qint64 position = 0;
        qint64 version = 0;
    };
    QHash<QString, Row> rows_; // by identifier
    qsizetype indexOf(const QString& id) const;
    quint64 revision_ = 0;

    std::unique_ptr<PgConnection> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer* reconnect_ = nullptr;
    std::chrono::milliseconds reconnectFirst_{1000};
    std::chrono::milliseconds reconnectPause_{1000};
    QDateTime unreachableSince_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
    std::vector<PgConnection::Notification> pending_;
    bool applying_ = false;
    int busy_ = 0; // steps under way on the connection
};

} // namespace zvq
