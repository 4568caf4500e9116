#include "core/journal/serverjournal.h"

#include "core/base/cp1251.h"
#include "core/journal/journalcopy.h"
#include "core/journal/lostanswer.h"
#include "core/journal/passwordredaction.h"
#include "core/journal/serverlink.h"
#include "core/journal/serverschema.h"
#include "core/journal/servertext.h"

#include <QTimer>
#include <QtConcurrent>

#include <libpq-fe.h>

#include <algorithm>

namespace zvq {
namespace {

// A copy is written once the journal has been quiet this long, not at every change.
constexpr std::chrono::milliseconds kCopyPause{2000};

JournalRecord recordFrom(const PgResult& r, int row, int first) {
    JournalRecord rec;
    for (int k = 0; k < kJournalFields; ++k)
        rec.setBytes(k, fromServerText(r.value(row, first + k)));
    return rec;
}

// How the reason of a change that did not happen ends.
QString notDone(ServerJournal::Change change) {
    switch (change) {
    case ServerJournal::Change::Add: return QStringLiteral("Наряд не добавлен в журнал.");
    case ServerJournal::Change::Edit: return QStringLiteral("Запись не изменена.");
    case ServerJournal::Change::Delete: return QStringLiteral("Запись не удалена.");
    }
    return {};
}

} // namespace

ServerJournal::ServerJournal(const QString& conninfo, QObject* parent)
    : QObject(parent), conninfo_(conninfo.toUtf8()), link_(ServerLink::open(conninfo_)) {
    connect(link_.get(), &ServerLink::synced, this, &ServerJournal::synced);
    connect(link_.get(), &ServerLink::loading, this, [this](qint64 received, qint64 expected, quint64 generation) {
        loadGeneration_ = generation;
        // A whole load after the server came back shows as one again.
        if (following_)
            setLoading(true);
        emit loadProgress(received, expected);
    });
    connect(link_.get(), &ServerLink::catchUpFailed, this, &ServerJournal::catchUpFailed);
    connect(link_.get(), &ServerLink::upgraded, this, &ServerJournal::schemaProgress);
}

ServerJournal::~ServerJournal() {
    link_.reset();
    saving_.waitForFinished();
    if (copyStale_)
        saveCopy();
    saving_.waitForFinished();
}

QString ServerJournal::conninfoProblem(const QString& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString why =
            error ? withoutPasswords(QString::fromUtf8(error).trimmed(), conninfo.toUtf8()) : QString();
        PQfreemem(error);
        return QStringLiteral("Строка соединения с сервером журнала неверна: %1").arg(why);
    }
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (isPasswordKeyword(o->keyword) && o->val && *o->val)
            password = true;
    PQconninfoFree(options);
    if (password)
        return QStringLiteral("Пароль не хранится в строке соединения: уберите его оттуда. Пароль сервера "
                              "можно указать в файле паролей ~/.pgpass или в переменной окружения "
                              "PGPASSWORD; иначе программа спросит его сама, если сервер его потребует.");
    return {};
}

void ServerJournal::setPassword(const QByteArray& password) {
    link_->setPassword(password);
}

bool ServerJournal::needsPassword() const {
    return link_->needsPassword();
}

void ServerJournal::setTimeout(std::chrono::milliseconds timeout) {
    link_->setTimeout(timeout);
}

void ServerJournal::setReconnectInterval(std::chrono::milliseconds interval) {
    link_->setReconnectInterval(interval);
}

void ServerJournal::setListenerCheckInterval(std::chrono::milliseconds interval) {
    link_->setListenerCheckInterval(interval);
}

void ServerJournal::cancelLoad() {
    if (loading_)
        link_->cancelLoad(loadGeneration_);
}

// --- reading ------------------------------------------------------------------------------

JournalAnswer ServerJournal::open() {
    if (!following_)
        return loadOnce();
    // What this workstation saw last through this connection text is shown at once; a copy
    // that does not read back whole is not trusted, and the journal is loaded anew. The
    // copy belongs to a cluster and database: once the server answers, a copy of another
    // is not caught up but replaced.
    addressPath_ = journalCopyAddressPath(conninfo_);
    identity_ = readJournalCopyAddress(addressPath_);
    std::optional<JournalSnapshot> copy;
    if (!identity_.isEmpty())
        copy = readJournalCopy(journalCopyPath(identity_), identity_);
    if (copy) {
        table_ = std::move(copy->table);
        positions_ = std::move(copy->positions);
        versions_ = std::move(copy->versions);
        instance_ = std::move(copy->instance);
        mark_ = copy->syncMark;
        currentAt_ = copy->currentAt;
        indexed_ = false;
        ++revision_;
    } else {
        identity_.clear();
        setLoading(true);
    }
    loadGeneration_ = link_->follow(identity_, instance_, mark_);
    return {};
}

JournalAnswer ServerJournal::reload() {
    if (!following_)
        return loadOnce();
    // The view follows when the catch-up arrives.
    if (!loading_)
        loadGeneration_ = link_->catchUpNow(instance_.isEmpty());
    setLoading(instance_.isEmpty());
    return {};
}

JournalAnswer ServerJournal::loadOnce() {
    ServerSync sync;
    JournalAnswer answer;
    onLink([&] { answer = link_->catchUp(identity_, instance_, mark_, false, &sync); });
    if (answer.done())
        apply(sync);
    return answer;
}

void ServerJournal::synced(const std::shared_ptr<const ServerSync>& sync) {
    // Older than what the operation under way does: applied before its result.
    if (busy_ > 0) {
        pending_.emplace_back(sync);
        return;
    }
    applyFollowed(*sync);
    emit changed();
}

void ServerJournal::applyFollowed(const ServerSync& sync) {
    apply(sync);
    notLoaded_ = false;
    setLoading(false);
    setReachable(true);
}

void ServerJournal::apply(const ServerSync& sync) {
    const quint64 before = revision_;
    if (sync.whole) {
        table_ = sync.rows.table;
        positions_ = sync.rows.positions;
        versions_ = sync.rows.versions;
        indexed_ = false;
        ++revision_;
    } else {
        for (const QByteArray& id : sync.deleted)
            dropRow(cp1251::decode(fromServerText(id)));
        for (qsizetype i = 0; i < sync.rows.table.count(); ++i)
            placeRow(sync.rows.positions[size_t(i)], sync.rows.versions[size_t(i)], sync.rows.table.record(i));
    }
    identity_ = sync.identity;
    instance_ = sync.instance;
    mark_ = sync.mark;
    current_ = true;
    currentAt_ = now_();
    // A change that left no trace here (rows deleted while the triggers were off): the
    // journal is read whole once more.
    if (sync.count >= 0 && table_.count() != sync.count && following_)
        loadGeneration_ = link_->catchUpNow(true);
    // A copy with an older mark is as good: it only fetches a little more next time.
    if (revision_ != before)
        touched();
}

void ServerJournal::catchUpFailed(const JournalAnswer& answer) {
    // After what happened before it, which the operation under way holds back.
    if (busy_ > 0) {
        pending_.emplace_back(answer);
        return;
    }
    switch (answer.kind) {
    case JournalAnswer::Kind::Unreachable:
        // Nothing comes while the server is away: no load is shown, the reachability line says why.
        setLoading(false);
        setReachable(false);
        return;
    case JournalAnswer::Kind::Cancelled:
        notLoaded_ = instance_.isEmpty();
        setLoading(false);
        return;
    default:
        notLoaded_ = instance_.isEmpty();
        setLoading(false);
        emit refused(answer.reason);
        return;
    }
}

void ServerJournal::setReachable(bool reachable) {
    if (reachable == unreachableSince_.isNull())
        return;
    unreachableSince_ = reachable ? QDateTime() : now_();
    // A table that followed the server until now is the journal as it was at this moment.
    if (!reachable && current_)
        currentAt_ = unreachableSince_;
    current_ = current_ && reachable;
    emit reachabilityChanged();
}

void ServerJournal::setLoading(bool loading) {
    if (loading)
        notLoaded_ = false;
    if (loading == loading_)
        return;
    loading_ = loading;
    emit loadingChanged();
}

QString ServerJournal::awayText() const {
    if (unreachableSince_.isNull())
        return {};
    // The journal shown is the copy kept from an earlier run, when the server has not been
    // reached since: its own age is said, not the time the server was found away.
    QString shown;
    if (currentAt_ == unreachableSince_)
        shown = QStringLiteral("журнал показан на это время");
    else if (currentAt_.isValid())
        shown = QStringLiteral("журнал показан на %1")
                    .arg(currentAt_.toLocalTime().toString(QStringLiteral("dd.MM.yy hh:mm")));
    else
        shown = QStringLiteral("журнал не загружен");
    return QStringLiteral("Нет связи с сервером журнала с %1; %2")
        .arg(unreachableSince_.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), shown);
}

QString ServerJournal::refusalAtOnce(Change change) const {
    QString why;
    if (loading_)
        why = QStringLiteral("Журнал ещё загружается с сервера.");
    else if (!unreachableSince_.isNull())
        why = awayText() + QStringLiteral(".");
    else
        return {};
    return why + QStringLiteral("\r\n") + notDone(change);
}

void ServerJournal::onLink(const std::function<void()>& step) {
    ++busy_;
    link_->run(step);
    --busy_;
    if (busy_ > 0)
        return;
    // In the order they happened: a server found away after a catch-up stays away.
    const auto older = std::move(pending_);
    pending_.clear();
    for (const auto& event : older) {
        if (const auto* sync = std::get_if<std::shared_ptr<const ServerSync>>(&event)) {
            applyFollowed(**sync);
        } else {
            catchUpFailed(std::get<JournalAnswer>(event));
        }
    }
}

// --- the table ----------------------------------------------------------------------------

qsizetype ServerJournal::indexOf(const QString& id) {
    if (!indexed_) {
        positionOf_.clear();
        positionOf_.reserve(table_.count());
        for (qsizetype i = 0; i < table_.count(); ++i)
            positionOf_.insert(table_.field(i, jf::id), positions_[size_t(i)]);
        indexed_ = true;
    }
    const auto found = positionOf_.constFind(id);
    if (found == positionOf_.constEnd())
        return -1;
    const auto at = std::lower_bound(positions_.begin(), positions_.end(), *found);
    return at != positions_.end() && *at == *found ? at - positions_.begin() : -1;
}

void ServerJournal::placeRow(qint64 position, qint64 version, const JournalRecord& record) {
    const QString id = record.field(jf::id);
    const qsizetype at = indexOf(id);
    if (at >= 0 && positions_[size_t(at)] == position) {
        // A catch-up older than this workstation's own change brings nothing new.
        if (versions_[size_t(at)] > version)
            return;
        table_.setRecord(at, record);
        versions_[size_t(at)] = version;
        ++revision_;
        return;
    }
    if (at >= 0)
        dropRow(id);
    ++revision_;
    positionOf_.insert(id, position);
    if (positions_.empty() || position > positions_.back()) {
        table_.append(record);
        positions_.push_back(position);
        versions_.push_back(version);
        return;
    }
    // Committed after a record with a later position: rare enough to rebuild the table.
    const auto place = std::upper_bound(positions_.begin(), positions_.end(), position);
    const qsizetype before = place - positions_.begin();
    JournalTable rebuilt;
    for (qsizetype i = 0; i < before; ++i)
        rebuilt.append(table_.record(i));
    rebuilt.append(record);
    for (qsizetype i = before; i < table_.count(); ++i)
        rebuilt.append(table_.record(i));
    positions_.insert(place, position);
    versions_.insert(versions_.begin() + before, version);
    table_ = std::move(rebuilt);
}

void ServerJournal::dropRow(const QString& id) {
    const qsizetype at = indexOf(id);
    positionOf_.remove(id);
    if (at < 0)
        return;
    table_.remove(at);
    positions_.erase(positions_.begin() + at);
    versions_.erase(versions_.begin() + at);
    ++revision_;
}

// --- the copy in the cache folder ---------------------------------------------------------

void ServerJournal::touched() {
    if (addressPath_.isEmpty() || identity_.isEmpty())
        return;
    copyStale_ = true;
    if (!copyTimer_) {
        copyTimer_ = new QTimer(this);
        copyTimer_->setSingleShot(true);
        connect(copyTimer_, &QTimer::timeout, this, &ServerJournal::saveCopy);
    }
    copyTimer_->start(kCopyPause);
}

void ServerJournal::saveCopy() {
    if (!saving_.isFinished()) {
        copyTimer_->start(kCopyPause);
        return;
    }
    copyStale_ = false;
    // While the server is followed, the table is the journal as it is now.
    const QDateTime currentAt = current_ && unreachableSince_.isNull() ? now_() : currentAt_;
    JournalSnapshot snapshot{instance_, mark_, currentAt, table_, positions_, versions_};
    // Written beside the work of the window; a copy that fails to be written is only slower
    // to open next time, and the old one stays whole. The address is written after the
    // copy it leads to.
    saving_ = QtConcurrent::run([address = addressPath_, identity = identity_, snapshot = std::move(snapshot)] {
        if (writeJournalCopy(journalCopyPath(identity), identity, snapshot).isEmpty())
            writeJournalCopyAddress(address, identity);
    });
}

// --- changes ------------------------------------------------------------------------------

JournalAnswer ServerJournal::add(JournalRecord& record) {
    const QString notAdded = notDone(Change::Add);
    if (const QString away = refusalAtOnce(Change::Add); !away.isEmpty())
        return {JournalAnswer::Kind::Refused, away};
    qint64 position = 0, version = 0;
    QByteArray id;
    const QByteArray insert = "INSERT INTO journal (" + journalColumnList() + ") VALUES (" + [] {
        QByteArray p;
        for (int k = 1; k <= kJournalFields; ++k)
            p += (k > 1 ? ", $" : "$") + QByteArray::number(k);
        return p;
    }() + ") RETURNING position, version";
    JournalAnswer answer;
    onLink([&] {
        PgConnection& c = link_->connection();
        ServerLink::Deadline d = link_->deadline();
        // The server gives the identifier; asked for first, so that a lost answer to the
        // insert can be settled by looking the identifier up.
        for (int attempt = 0; attempt < 3; ++attempt) {
            PgResult r;
            if (!link_->first("SELECT journal_new_id()", {}, d, notAdded, &r, &answer))
                return;
            if (r.rows() != 1) {
                answer = ServerLink::refusal(r, notAdded);
                return;
            }
            id = r.value(0, 0).toByteArray();
            QList<QByteArray> params;
            for (int k = 0; k < kJournalFields; ++k)
                params << (k == jf::id ? id : toServerText(record.bytes(k)));
            r = c.exec(insert, params, d);
            if (!r.answered()) {
                answer = LostAnswer(*link_).settle("SELECT position, version FROM journal WHERE record_id = $1", {id},
                                       [&](const PgResult& found) {
                                           if (found.rows() != 1)
                                               return false;
                                           position = serverNumber(found.value(0, 0));
                                           version = serverNumber(found.value(0, 1));
                                           return true;
                                       },
                                       c.error(), notAdded,
                                       QStringLiteral("Неизвестно, добавлен ли наряд в журнал: "
                                                      "проверьте журнал, когда связь восстановится."));
                return;
            }
            if (r.ok() && r.rows() == 1) {
                position = serverNumber(r.value(0, 0));
                version = serverNumber(r.value(0, 1));
                answer = {};
                return;
            }
            if (r.sqlstate() != "23505") { // not an identifier drawn twice
                answer = ServerLink::refusal(r, notAdded);
                return;
            }
        }
        answer = {JournalAnswer::Kind::Refused,
                  QStringLiteral("Сервер журнала не дал новый идентификатор записи.\r\n") + notAdded};
    });
    if (!answer.done())
        return answer;
    record.setBytes(jf::id, fromServerText(id));
    placeRow(position, version, record);
    touched();
    return answer;
}

JournalAnswer ServerJournal::edit(const QString& id, const RecordEdit& edited, const RecordEdit& shown) {
    const QString notChanged = notDone(Change::Edit);
    if (const QString away = refusalAtOnce(Change::Edit); !away.isEmpty())
        return {JournalAnswer::Kind::Refused, away};
    const QByteArray key = toServerText(cp1251::encode(id));
    JournalRecord fresh;
    qint64 position = 0, version = 0;
    JournalAnswer answer;
    onLink([&] {
        PgConnection& c = link_->connection();
        ServerLink::Deadline d = link_->deadline();
        const auto fail = [&](const PgResult& r) { answer = link_->abandon(r, d, notChanged); };
        PgResult r;
        if (!link_->first("BEGIN", {}, d, notChanged, &r, &answer))
            return;
        r = c.exec(selectJournalRows() + " WHERE record_id = $1 FOR UPDATE", {key}, d);
        if (!r.ok())
            return fail(r);
        if (r.rows() == 0) {
            c.exec("ROLLBACK", {}, d);
            answer = {JournalAnswer::Kind::Conflict, {}};
            return;
        }
        position = serverNumber(r.value(0, 0));
        version = serverNumber(r.value(0, 1));
        // The edit as the file's: applied to the record as it is now, keeping what others
        // changed in the fields the user did not touch.
        JournalTable one;
        one.append(recordFrom(r, 0, 2));
        const JournalRecord stored = one.record(0);
        applyRecordEdit(one, 0, edited, shown);
        fresh = one.record(0);
        QByteArray sets = "version = version + 1";
        QList<QByteArray> params{key};
        QList<QByteArray> written; // column = value pairs of what the edit changed
        // Compared in the file's encoding: a column the edit did not touch is left as the
        // server holds it, even where reading it into a record could not keep it exactly.
        for (int k = 0; k < kJournalFields; ++k) {
            if (fresh.bytes(k) == stored.bytes(k))
                continue;
            const QByteArray now = toServerText(fresh.bytes(k));
            params << now;
            sets += ", " + journalColumn(k) + " = $" + QByteArray::number(params.size());
            written << journalColumn(k) << now;
        }
        r = c.exec("UPDATE journal SET " + sets + " WHERE record_id = $1 RETURNING version", params, d);
        if (!r.ok() || r.rows() != 1)
            return fail(r);
        ++version;
        QByteArray sql = "SELECT version";
        for (qsizetype i = 0; i < written.size(); i += 2)
            sql += ", " + written[i];
        answer = LostAnswer(*link_).commit(d, notChanged, sql + " FROM journal WHERE record_id = $1", {key},
                               [&](const PgResult& found) {
                                   if (found.rows() != 1 || serverNumber(found.value(0, 0)) < version)
                                       return false;
                                   for (qsizetype i = 1; i < written.size(); i += 2)
                                       if (found.value(0, int(i / 2) + 1) != written[i])
                                           return false;
                                   return true;
                               },
                               QStringLiteral("Неизвестно, изменена ли запись: "
                                              "проверьте журнал, когда связь восстановится."));
    });
    if (answer.kind == JournalAnswer::Kind::Conflict) {
        dropRow(id);
        touched();
    }
    if (answer.done()) {
        placeRow(position, version, fresh);
        touched();
    }
    return answer;
}

JournalAnswer ServerJournal::remove(const QString& id) {
    const QString notDeleted = notDone(Change::Delete);
    if (const QString away = refusalAtOnce(Change::Delete); !away.isEmpty())
        return {JournalAnswer::Kind::Refused, away};
    const QByteArray key = toServerText(cp1251::encode(id));
    JournalAnswer answer;
    onLink([&] {
        // Deleting twice deletes once: the statement may be sent again on a connection
        // opened anew.
        ServerLink::Deadline d = link_->deadline();
        PgResult r;
        bool lost = false;
        if (link_->first("DELETE FROM journal WHERE record_id = $1", {key}, d, notDeleted, &r, &answer, &lost)) {
            answer = {};
            return;
        }
        if (lost)
            answer = LostAnswer(*link_).settle("SELECT 1 FROM journal WHERE record_id = $1", {key},
                                   [](const PgResult& found) { return found.rows() == 0; },
                                   link_->connection().error(), notDeleted,
                                   QStringLiteral("Неизвестно, удалена ли запись: "
                                                  "проверьте журнал, когда связь восстановится."));
    });
    if (answer.done()) {
        dropRow(id);
        touched();
    }
    return answer;
}

JournalAnswer ServerJournal::probe() {
    JournalAnswer answer;
    onLink([&] {
        ServerLink::Deadline d = link_->deadline();
        link_->ready(d, {}, &answer);
    });
    return answer;
}

JournalAnswer ServerJournal::appendAll(const JournalTable& records, bool append, AppendRefusal* refusal) {
    *refusal = {};
    QByteArray data;
    QList<QByteArray> ids;
    for (qsizetype i = 0; i < records.count(); ++i) {
        for (int k = 0; k < kJournalFields; ++k) {
            if (k > 0)
                data += '\t';
            appendCopyField(data, toServerText(records.bytes(i, k)));
        }
        data += '\n';
        ids << toServerText(records.bytes(i, jf::id));
    }
    const QByteArray idArray = textArrayLiteral(ids);
    const QString notCopied = QStringLiteral("Записи не скопированы.");
    JournalAnswer answer;
    onLink([&] {
        PgConnection& c = link_->connection();
        ServerLink::Deadline d = link_->deadline();
        const auto fail = [&](const PgResult& r) { answer = link_->abandon(r, d, notCopied); };
        const auto refuse = [&] {
            c.exec("ROLLBACK", {}, d);
            answer = {JournalAnswer::Kind::Unchanged, {}};
        };
        PgResult r;
        if (!link_->first("BEGIN", {}, d, notCopied, &r, &answer))
            return;
        // Nobody adds in between: what the checks find holds until the commit.
        r = c.exec("LOCK TABLE journal IN EXCLUSIVE MODE", {}, d);
        if (!r.ok())
            return fail(r);
        if (!append) {
            r = c.exec("SELECT EXISTS (SELECT 1 FROM journal)", {}, d);
            if (!r.ok() || r.rows() != 1)
                return fail(r);
            if (r.value(0, 0) == "t") {
                refusal->notEmpty = true;
                return refuse();
            }
        } else {
            r = c.exec("SELECT record_id FROM journal WHERE record_id = ANY ($1::text[]) "
                       "ORDER BY position LIMIT 1",
                       {idArray}, d);
            if (!r.ok())
                return fail(r);
            if (r.rows() == 1) {
                refusal->existingId = cp1251::decode(fromServerText(r.value(0, 0)));
                return refuse();
            }
        }
        r = c.copyIn("COPY journal (" + journalColumnList() + ") FROM STDIN", data, d, link_->timeout());
        if (!r.ok())
            return fail(r);
        // A large copy may take longer than the time-out; the commit gets its own.
        d = std::max(d, link_->deadline());
        // None of the identifiers was there before the copy: all of them there now means
        // the commit happened, none means it did not.
        answer = LostAnswer(*link_).commit(d, notCopied, "SELECT count(*) FROM journal WHERE record_id = ANY ($1::text[])",
                               {idArray},
                               [&](const PgResult& found) {
                                   return found.rows() == 1 && serverNumber(found.value(0, 0)) == ids.size();
                               },
                               QStringLiteral("Неизвестно, скопированы ли записи: "
                                              "проверьте журнал, когда связь восстановится."));
    });
    return answer;
}

} // namespace zvq
