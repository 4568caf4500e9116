/*
 * Holds the journal's filtered view and the selection, and routes each operation to a backend: the
 * file journal by default, or a ServerJournal once a connection text is set. Each operation first
 * checks refusal() and reads the backend's revision. It then runs the backend call inside a Busy
 * scope that signals busyChanged. Afterwards it refills the view when the revision moved (always,
 * after opening) and finds the selected row again by record identifier where it can. outcomeOf
 * turns backend answers into JournalOutcome values and keeps their reason in fault_. Server change
 * notices refill the view only after open() has succeeded.
 */
#include "core/journal/journalsession.h"

#include "core/base/offthread.h"
#include "core/journal/filejournal.h"
#include "core/journal/journalpermit.h"
#include "core/journal/serverjournal.h"

#include <algorithm>
#include <limits>

namespace zvq {
namespace {

// Used as both row and top; refill clamps both to the last row of the view.
constexpr int kLastRow = std::numeric_limits<int>::max();

} // namespace

QString toString(JournalOutcome outcome) {
    switch (outcome) {
    case JournalOutcome::Done:
        return QStringLiteral("done");
    case JournalOutcome::Hidden:
        return QStringLiteral("hidden");
    case JournalOutcome::Gone:
        return QStringLiteral("gone");
    case JournalOutcome::Unchanged:
        return QStringLiteral("unchanged");
    case JournalOutcome::Missing:
        return QStringLiteral("missing");
    case JournalOutcome::Failed:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

// The time the store works on the file: the table may be replaced meanwhile.
class JournalSession::Busy {
public:
    // The flag is set on construction and cleared in the destructor, so busyChanged(false) follows
    // even when the backend call leaves by an exception.
    explicit Busy(JournalSession& session) : session_(session) {
        session_.busy_ = true;
        emit session_.busyChanged(true);
    }
    ~Busy() {
        session_.busy_ = false;
        emit session_.busyChanged(false);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    JournalSession& session_;
};

// Starts on the file journal. The blocking runner makes the journal's blocking work go through
// runOffThread.
JournalSession::JournalSession(QObject* parent)
    : QObject(parent), file_(std::make_unique<FileJournal>(journal_)), backend_(file_.get()) {
    journal_.setBlockingRunner(runOffThread);
}

JournalSession::~JournalSession() = default;

// A connection text that is refused leaves the old backend in place but closed, and keeps the
// reason in refused_. From then on refusal() returns that reason, so every operation is refused
// until a valid or blank text is set. Blank text returns to the file journal.
QString JournalSession::setServer(const QString& conninfo) {
    refused_.clear();
    if (!conninfo.trimmed().isEmpty()) {
        refused_ = ServerJournal::conninfoProblem(conninfo);
        // Not the file instead: records added there would be missing from the server's.
        if (!refused_.isEmpty()) {
            open_ = false;
            return refused_;
        }
    }
    // The old server is deleted before any new one is made; with no server, deleting the null
    // pointer does nothing.
    delete server_;
    server_ = nullptr;
    backend_ = file_.get();
    if (!conninfo.trimmed().isEmpty()) {
        server_ = new ServerJournal(conninfo, this);
        server_->setFollowing(true);
        connect(server_, &ServerJournal::changed, this, &JournalSession::followServer);
        backend_ = server_;
    }
    open_ = false;
    // Row -1 is clamped to 0, so after the switch the first row is selected whenever the view has
    // any rows.
    refill({-1, 0, {}}, false);
    return {};
}

// While closed, server change notices are ignored.
void JournalSession::followServer() {
    if (open_)
        refill({row_, top_, selectedId_}, true);
}

void JournalSession::setDatapath(const QString& datapath) {
    if (datapath == journal_.datapath())
        return;
    journal_.setDatapath(datapath);
    // The data path matters only to the file backend; a server backend stays open as it is.
    if (backend_ == file_.get()) {
        open_ = false;
        refill({-1, 0, {}}, false);
    }
}

void JournalSession::setFolderAway(const QDateTime& since) {
    folderAwaySince_ = since;
}

QString JournalSession::folderAwayText() const {
    // There is no text unless the folder is marked away and the file backend is in use.
    if (folderAwaySince_.isNull() || backend_ != file_.get())
        return {};
    const QString folder = journal_.datapath();
    return QStringLiteral("Рабочая папка %1 недоступна с %2: журнал в ней не читается и не изменяется")
        .arg(folder, folderAwaySince_.toString(QStringLiteral("dd.MM.yy HH:mm")));
}

QString JournalSession::refusal() const {
    if (!refused_.isEmpty())
        return refused_;
    const QString away = folderAwayText();
    return away.isEmpty() ? QString()
                          : away + QStringLiteral(". Программа продолжит работу с журналом, как только папка "
                                                  "станет доступна.");
}

qsizetype JournalSession::recordAt(int row) const {
    // Returns -1 for a row outside the view, and for a view index past the table's count, as when
    // the table shrank after the view was built.
    if (row < 0 || size_t(row) >= view_.size())
        return -1;
    const qsizetype i = view_[size_t(row)];
    return i < table().count() ? i : -1;
}

void JournalSession::setSelectedRow(int row) {
    row_ = row;
    // The identifier is remembered so that a later refill can find the same record again after
    // rows move.
    selectedId_ = selectedId();
}

QString JournalSession::selectedId() const {
    const qsizetype i = recordAt(row_);
    return i < 0 ? QString() : table().field(i, jf::id);
}

QString JournalSession::status() const {
    return journalStatusText(row_, qsizetype(view_.size()), table().count());
}

JournalSession::Place JournalSession::place() const {
    return {row_, top_, selectedId()};
}

JournalFilter JournalSession::filter() const {
    JournalFilter f;
    if (period_) {
        f.from = period_->from;
        f.to = period_->to;
    }
    f.text = search_;
    return f;
}

// Prefers the row of `place.id` when byId is set and the record is in the view; otherwise it uses
// `place.row`. For example, with 5 rows in the view, an id that is not found and place.row 7, the
// row becomes 4 and top is clamped to 0..4. An empty view gives row -1 and top 0.
void JournalSession::refill(const Place& place, bool byId) {
    view_ = filteredView(table(), filter(), QDate::currentDate().year());
    const int last = int(view_.size()) - 1;
    int row = byId ? int(viewPositionOf(view_, table(), place.id)) : -1;
    if (row < 0)
        row = place.row;
    row_ = last < 0 ? -1 : std::clamp(row, 0, last);
    top_ = std::clamp(place.top, 0, std::max(last, 0));
    selectedId_ = selectedId();
    emit viewChanged();
}

void JournalSession::applyFilter() {
    refill({0, 0, {}}, false);
}

JournalOutcome JournalSession::outcomeOf(const JournalAnswer& answer) {
    // The reason is stored even when empty, which clears the previous fault. Only a Done or
    // Unchanged answer with a reason is emitted as a notice; other reasons stay in fault_ alone.
    fault_ = answer.reason;
    switch (answer.kind) {
    case JournalAnswer::Kind::Done:
    case JournalAnswer::Kind::Unchanged:
        if (!answer.reason.isEmpty())
            emit noticed(answer.reason);
        break;
    default:
        break;
    }
    switch (answer.kind) {
    case JournalAnswer::Kind::Done:
        return JournalOutcome::Done;
    case JournalAnswer::Kind::Unchanged:
    case JournalAnswer::Kind::Cancelled:
        return JournalOutcome::Unchanged;
    case JournalAnswer::Kind::Missing:
        return JournalOutcome::Missing;
    case JournalAnswer::Kind::Conflict:
        return JournalOutcome::Gone;
    case JournalAnswer::Kind::Refused:
    case JournalAnswer::Kind::Unreachable:
    case JournalAnswer::Kind::Unknown:
        // Refused, Unreachable and Unknown answers all end up as Failed.
        break;
    }
    return JournalOutcome::Failed;
}

JournalOutcome JournalSession::open() {
    // Opening an open journal does nothing and calls no backend.
    if (open_)
        return JournalOutcome::Unchanged;
    if (const QString why = refusal(); !why.isEmpty())
        return outcomeOf({JournalAnswer::Kind::Refused, why});
    // The revision is read before the call so that a change to the table can be seen afterwards,
    // even when the call fails.
    const quint64 revision = backend_->revision();
    JournalAnswer a;
    {
        Busy busy(*this);
        a = backend_->open();
    }
    if (!a.done()) {
        // A legacy journal read half-way leaves the table empty.
        if (backend_->revision() != revision)
            refill(place(), true);
        return outcomeOf(a);
    }
    // open_ is set before the reread so that server change notices are followed from now on.
    open_ = true;
    // A converted journal is in memory already and its file unchanged since: the view is
    // filled whatever the reading finds.
    return reread(true);
}

JournalOutcome JournalSession::reload() {
    return reread(false);
}

JournalOutcome JournalSession::reread(bool refillAlways) {
    if (const QString why = refusal(); !why.isEmpty())
        return outcomeOf({JournalAnswer::Kind::Refused, why});
    const Place before = place();
    const quint64 revision = backend_->revision();
    JournalAnswer a;
    {
        Busy busy(*this);
        a = backend_->reload();
    }
    if (refillAlways || backend_->revision() != revision)
        refill(before, true);
    return outcomeOf(a);
}

JournalOutcome JournalSession::add(const Permit& permit) {
    if (const QString why = refusal(); !why.isEmpty())
        return outcomeOf({JournalAnswer::Kind::Refused, why});
    // The record is built before the call so that its new identifier is known afterwards.
    JournalRecord record = recordFromPermit(permit);
    const Place before = place();
    const quint64 revision = backend_->revision();
    JournalAnswer a;
    {
        Busy busy(*this);
        a = backend_->add(record);
    }
    if (!a.done()) {
        // The record may be in memory only; the view shows what memory holds.
        if (backend_->revision() != revision)
            refill(before, true);
        return outcomeOf(a);
    }
    // The success path skips outcomeOf, so a reason on a successful answer is neither kept nor
    // emitted; the fault is cleared here instead.
    fault_.clear();
    const QString id = record.field(jf::id);
    // Row and top at kLastRow both clamp to the last row.
    refill({kLastRow, kLastRow, {}}, false);
    // The new record is the journal's last: unless the filter hides it, the last row.
    const bool shown = !view_.empty() && table().field(view_.back(), jf::id) == id;
    emit recordAdded(id);
    return shown ? JournalOutcome::Done : JournalOutcome::Hidden;
}

JournalOutcome JournalSession::edit(const QString& id, const RecordEdit& edited,
                                    const RecordEdit& shown) {
    // Unchanged values return at once, with no refusal check and no backend call.
    if (edited.sameValues(shown))
        return JournalOutcome::Unchanged;
    if (const QString why = refusal(); !why.isEmpty())
        return outcomeOf({JournalAnswer::Kind::Refused, why});
    // The place carries the edited record's identifier, not the current selection, so that record
    // stays selected after the refill.
    const Place before{row_, top_, id};
    const quint64 revision = backend_->revision();
    JournalAnswer a;
    {
        Busy busy(*this);
        a = backend_->edit(id, edited, shown);
    }
    if (backend_->revision() != revision)
        refill(before, true);
    const JournalOutcome r = outcomeOf(a);
    if (r != JournalOutcome::Done)
        return r;
    // Done only when the edited record is still in the filtered view.
    return viewPositionOf(view_, table(), id) < 0 ? JournalOutcome::Hidden : JournalOutcome::Done;
}

JournalOutcome JournalSession::remove(const QString& id) {
    if (const QString why = refusal(); !why.isEmpty())
        return outcomeOf({JournalAnswer::Kind::Refused, why});
    // After a removal the view is refilled by row, not by identifier, so the row number is kept
    // and is clamped to the new last row when the removed record was last.
    const Place before = place();
    const quint64 revision = backend_->revision();
    JournalAnswer a;
    {
        Busy busy(*this);
        a = backend_->remove(id);
    }
    // The next record takes the deleted one's row.
    if (backend_->revision() != revision)
        refill(before, false);
    return outcomeOf(a);
}

// Gives nothing when no row is selected or the selected row no longer maps to a record.
std::optional<RecordEdit> JournalSession::selectedEdit(QDate today) const {
    const qsizetype i = recordAt(row_);
    if (i < 0)
        return std::nullopt;
    return recordEdit(table(), i, today);
}

std::optional<Permit> JournalSession::selectedPermit(const Permit& base, QDate today) const {
    const qsizetype i = recordAt(row_);
    if (i < 0)
        return std::nullopt;
    // Reads every slotted field into a copy of `base`; a date that cannot be read becomes `today`.
    return permitFromRecord(table().record(i), base, today);
}

} // namespace zvq
