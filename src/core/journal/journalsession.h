#pragma once

#include "core/journal/journalbackend.h"
#include "core/journal/journaledit.h"
#include "core/journal/journalstore.h"
#include "core/journal/journalview.h"
#include "core/permit/permit.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zvq {

class ServerJournal;

// What became of an operation on the journal; the window says what it means.
enum class JournalOutcome {
    Done,      // done, and the record concerned is in the view
    Hidden,    // written, but the period or the search hides the record concerned
    Gone,      // another workstation deleted the record first: nothing was written
    Unchanged, // nothing to do: the file did not change, or the values are the same
    Missing,   // the journal this copy knew is gone: nothing was done, nothing is said
    Failed,    // not done, or not known to be done: faultText() says which and why
};

// "done", "hidden", "gone", "unchanged", "missing", "failed".
QString toString(JournalOutcome outcome);

// A period of start dates, both ends included.
struct JournalPeriod {
    QDate from;
    QDate to;
    bool operator==(const JournalPeriod&) const = default;
};

// The journal as this workstation works with it: the shared file and this program's copy
// of it, the view narrowed by a period and a search text, the place in the view (the
// selected row and the top row), and the operations on records. Every operation returns
// its outcome and leaves the view consistent with the table; whoever shows the journal
// follows viewChanged and reports the user's moves with setSelectedRow and setTopRow.
//
// The waits for the shared file or the server, and the reading and writing, run off this
// thread while this thread goes on processing events except the user's input
// (runOffThread, ServerLink::run); busyChanged brackets them. A server journal follows the
// other workstations' changes in the background: the view is rebuilt and viewChanged
// emitted, the selected record and the top row kept.
class JournalSession : public QObject {
    Q_OBJECT
public:
    explicit JournalSession(QObject* parent = nullptr);

    ~JournalSession() override;

    // The working folder, ending with '/'. Another folder's journal is not open until the
    // next open().
    void setDatapath(const QString& datapath);
    // The working folder did not answer (since `since`); a null time: it answers. While it
    // is away the journal file in it is neither read nor changed, and every operation on
    // it is refused at once with folderAwayText(): records must never go anywhere else.
    void setFolderAway(const QDateTime& since);
    // «Рабочая папка … недоступна с 12.12.26 14:05: журнал в ней не читается и не изменяется»,
    // or empty while the file journal's folder answers (or the journal is on a server).
    QString folderAwayText() const;
    // The file store itself: its time-out, clock and runner of blocking steps.
    Journal& journal() { return journal_; }
    // Where the journal lives: the working folder's file (an empty connection string, the
    // default) or a PostgreSQL server (a libpq connection string without password). The
    // journal is closed then, and the next open() opens the one chosen. Returns why the
    // string cannot be used, or empty.
    QString setServer(const QString& conninfo);
    // The server journal, while one is chosen: its password, time-out and state.
    ServerJournal* server() const { return server_; }
    // What to tell the user after Failed: the time-out message of the file, or what
    // happened with the server and whether the operation took effect.
    QString faultText() const { return fault_; }

    const JournalTable& table() const { return backend_->table(); }
    const JournalView& view() const { return view_; }
    // The record shown in a row of the view, or -1.
    qsizetype recordAt(int row) const;
    int selectedRow() const { return row_; }
    int topRow() const { return top_; }
    void setSelectedRow(int row);
    void setTopRow(int row) { top_ = row; }
    // The identifier of the selected record; empty when none is selected.
    QString selectedId() const;
    // Position, view count, record count ("3  10  25   ").
    QString status() const;
    bool busy() const { return busy_; }

    // The filter: the period of start dates (none shows every date) and a fragment
    // searched without regard to case (empty searches nothing). A change counts from the
    // next rebuild of the view: applyFilter(), or the next operation.
    const std::optional<JournalPeriod>& period() const { return period_; }
    void setPeriod(const std::optional<JournalPeriod>& period) { period_ = period; }
    const QString& search() const { return search_; }
    void setSearch(const QString& text) { search_ = text; }
    // Rebuilds the view with the filter as it is now; its first row is selected and on top.
    void applyFilter();

    // The first visit: converts a legacy journal (or, on a server, creates the tables),
    // then reads the journal. Until that succeeds the journal is not open and the next
    // visit tries again. A server journal then follows the other workstations' changes:
    // the view is rebuilt and viewChanged emitted, the selected record and the top row kept.
    bool isOpen() const { return open_; }
    JournalOutcome open();
    // Reads the journal again when its file changed, keeping the selected record selected
    // (or, if it is gone, the same row) and the top row. Missing and Unchanged: no file,
    // or no change; the view stays.
    JournalOutcome reload();
    // Adds the permit as the journal's last record and selects it; Hidden when the view
    // does not show it. recordAdded follows viewChanged.
    JournalOutcome add(const Permit& permit);
    // Writes the record dialog's values into the record with the identifier, found again
    // in the current file; `shown` is what the dialog showed. Unchanged when nothing was
    // changed in the dialog (nothing is written); Gone when another workstation deleted
    // the record (nothing is written, the view follows the file); Hidden when the new
    // values fall outside the view. The record stays selected.
    JournalOutcome edit(const QString& id, const RecordEdit& edited, const RecordEdit& shown);
    // Deletes the record with the identifier from the current file; a record another
    // workstation deleted already is simply not there (the file is written unchanged).
    // The next record takes the selected row.
    JournalOutcome remove(const QString& id);

    // What the record dialog shows of the selected record.
    std::optional<RecordEdit> selectedEdit(QDate today = QDate::currentDate()) const;
    // The selected record as a permit, as last read (the file is not looked at): what the
    // record does not hold comes from `base`.
    std::optional<Permit> selectedPermit(const Permit& base,
                                         QDate today = QDate::currentDate()) const;

signals:
    // The view was rebuilt and the place in it set: show selectedRow() and topRow().
    void viewChanged();
    // A permit was added as the record with this identifier (after viewChanged).
    void recordAdded(const QString& id);
    // A wait for the shared file, or its reading or writing, began or ended.
    void busyChanged(bool busy);
    // An operation went through with something the user should know (a lock another
    // workstation left behind was broken).
    void noticed(const QString& text);

private:
    struct Place {
        int row = -1;
        int top = 0;
        QString id;
    };
    class Busy;
    Place place() const;
    JournalFilter filter() const;
    // Rebuilds the view from the table and the filter, then places the selection: on the
    // remembered record when `byId`, else on the remembered row, at most the last row.
    void refill(const Place& place, bool byId);
    JournalOutcome reread(bool refillAlways);
    // The backend's answer as an outcome; the reason of a failure becomes faultText().
    JournalOutcome outcomeOf(const JournalAnswer& answer);
    void followServer();

    Journal journal_;
    std::unique_ptr<JournalBackend> file_;
    ServerJournal* server_ = nullptr; // owned by this session, as a child
    // The identifier of the selected record when the view was last placed or the user
    // last selected: a server journal changes the table before the view follows.
    QString selectedId_;
    // Why the server chosen cannot be used: every operation fails with this text.
    QString refused_;
    QDateTime folderAwaySince_;
    // What refuses every operation now: the server string, or the folder away.
    QString refusal() const;
    QString fault_;
    JournalBackend* backend_ = nullptr;
    JournalView view_;
    int row_ = -1;
    int top_ = 0;
    std::optional<JournalPeriod> period_;
    QString search_;
    bool open_ = false;
    bool busy_ = false;
};

} // namespace zvq
