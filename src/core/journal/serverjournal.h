#pragma once

#include "core/journal/journalbackend.h"
#include "core/journal/serverlink.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QTimer;

namespace zvq {

// The journal on a PostgreSQL server, shared by every workstation that connects to it
// (the tables: serverschema.h; values: servertext.h).
//
// This copy holds the whole journal in a JournalTable. Every change is one transaction,
// which the server announces (NOTIFY) whoever made it, and every step with the server runs
// on the journal's own link thread (serverlink.h): each connection attempt and each wait
// for the server's next bytes is bounded by the time-out, and when the answer to a commit
// is lost the link connects again and looks whether the change happened (lostanswer.h).
//
// Two ways of use. Once (the command line): open() and reload() read the journal and
// return when they have. Following (the window, setFollowing): open() shows at once the
// copy this workstation kept of the journal (in the user's cache folder, for the cluster
// and database the connection text led to last time; replaced by a whole load when the
// server turns out to be another) and brings it up
// to date in the background, a whole load with progress and a way to cancel it when there
// is no copy; from then on it follows every workstation's changes, says when the server
// is out of reach and since when, keeps showing the journal as it was then, refuses
// changes until the server is back, and catches up by itself when it is.
class ServerJournal : public QObject, public JournalBackend {
    Q_OBJECT
public:
    explicit ServerJournal(const QString& conninfo, QObject* parent = nullptr);
    ~ServerJournal() override;

    // Why a connection string cannot be used, or empty: a password (of the server, or of
    // the client's key) is never kept in one.
    static QString conninfoProblem(const QString& conninfo);

    // A password the user typed, kept for this run only.
    void setPassword(const QByteArray& password);
    // The last failure was the server asking for a password.
    bool needsPassword() const;
    void setTimeout(std::chrono::milliseconds timeout);
    // How long to wait before connecting again after the server was lost; each failed
    // attempt doubles the pause, up to 30 s.
    void setReconnectInterval(std::chrono::milliseconds interval);
    // How often, while following, the server is asked whether it still answers when no
    // announcement has come: a connection that went deaf is noticed within this time and
    // the time-out.
    void setListenerCheckInterval(std::chrono::milliseconds interval);
    void setFollowing(bool following) { following_ = following; }
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // Since when the server has been out of reach while following; null while it is
    // reached. The table is then as it was at that time.
    QDateTime unreachableSince() const { return unreachableSince_; }
    // "No connection since …; the journal as it was then" (or as it was at the time the
    // copy from an earlier run was last current), for a message or a line in the window;
    // empty while the server is reached.
    QString awayText() const;
    // A whole load runs in the background: the table is not yet the journal.
    bool loading() const { return loading_; }
    // Ends the whole load under way; the table stays as it was. reload() starts again.
    void cancelLoad();
    // The last whole load was ended by the user or refused by the server, and the table
    // holds none of the journal; reload() loads it. Changes with loadingChanged() or
    // changed().
    bool notLoaded() const { return notLoaded_; }

    // A change waits for the server (the window goes on painting meanwhile); the program
    // that quits then says that its outcome is unknown, and gives it up (giveUp) rather
    // than wait for the server.
    bool changeUnderWay() const { return busy_ > 0; }
    void giveUp() { link_->abandon(); }

    enum class Change { Add, Edit, Delete };
    // The message a change would be refused with at once, before anything is sent: while
    // a whole load runs or the server is out of reach. Empty when changes are taken.
    QString refusalAtOnce(Change change) const;

    const JournalTable& table() const override { return table_; }
    quint64 revision() const override { return revision_; }
    JournalAnswer open() override;
    JournalAnswer reload() override;
    JournalAnswer add(JournalRecord& record) override;
    JournalAnswer edit(const QString& id, const RecordEdit& edited, const RecordEdit& shown) override;
    JournalAnswer remove(const QString& id) override;

    // Tries the connection and the schema.
    JournalAnswer probe();
    // Appends every record of `records` in order, identifiers kept, in one transaction.
    // Unchanged, with the reason in *refusal: unless `append`, a journal that holds records
    // is left alone; a record whose identifier the journal already holds is never added.
    struct AppendRefusal {
        bool notEmpty = false;
        QString existingId;
    };
    JournalAnswer appendAll(const JournalTable& records, bool append, AppendRefusal* refusal);

signals:
    // The table changed by a catch-up in the background.
    void changed();
    // unreachableSince() changed.
    void reachabilityChanged();
    // loading() changed.
    void loadingChanged();
    // A whole load received this many bytes of about `expected`.
    void loadProgress(qint64 received, qint64 expected);
    // The journal on the server is brought to this program's schema, which takes a while
    // for a large one: so many of its rows are checked.
    void schemaProgress(qint64 checked, qint64 rows);
    // A catch-up in the background was refused (a password, a right, the schema): why.
    void refused(const QString& reason);

private:
    // The operation's step on the link; catch-ups that arrived meanwhile are applied first,
    // being older than what the step did.
    void onLink(const std::function<void()>& step);
    void synced(const std::shared_ptr<const ServerSync>& sync);
    void apply(const ServerSync& sync);
    // A catch-up from the server applied: the journal is loaded, and the server reachable.
    void applyFollowed(const ServerSync& sync);
    void catchUpFailed(const JournalAnswer& answer);
    void setReachable(bool reachable);
    void setLoading(bool loading);
    JournalAnswer loadOnce();
    qsizetype indexOf(const QString& id);
    void placeRow(qint64 position, qint64 version, const JournalRecord& record);
    void dropRow(const QString& id);
    void touched();
    void saveCopy();

    QByteArray conninfo_;
    ServerLink::Handle link_;
    bool following_ = false;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };

    JournalTable table_;
    std::vector<qint64> positions_; // of each record of the table
    std::vector<qint64> versions_;
    QHash<QString, qint64> positionOf_; // by identifier; made when first needed
    bool indexed_ = false;
    quint64 revision_ = 0;
    QByteArray instance_;
    quint64 mark_ = 0;

    bool loading_ = false;
    bool notLoaded_ = false;
    QDateTime unreachableSince_;
    quint64 loadGeneration_ = 0; // the link's number of the last load asked for or seen
    int busy_ = 0;               // operations waiting for the link
    // What the link said while an operation waited for it, in the order it happened.
    std::vector<std::variant<std::shared_ptr<const ServerSync>, JournalAnswer>> pending_;

    // The copy kept in the cache folder, for the cluster and database `identity_`.
    QByteArray identity_;
    QString addressPath_;
    bool current_ = false;  // the table follows the server now
    QDateTime currentAt_;   // when the table was last the journal as the server held it
    bool copyStale_ = false;
    QTimer* copyTimer_ = nullptr;
    QFuture<void> saving_;
};

} // namespace zvq
