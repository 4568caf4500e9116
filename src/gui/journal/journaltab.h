#pragma once

#include "core/journal/journalsession.h"
#include "core/journal/serverjournal.h"
#include "core/output/exportfile.h"
#include "core/permit/permit.h"
#include "gui/kit/flash.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zvq {

class JournalGrid;
class JournalHeader;
class PeriodDialog;
class RecordDialog;

// What the journal tab asks of the main window.
struct JournalHost {
    // The question about unsaved changes of the permit on screen; false: the user cancelled.
    std::function<bool()> asksave;
    // The permit on screen: a record opened from the journal keeps what it does not hold.
    std::function<Permit()> permit;
    // True while a change of the permit waits out its render pause: the search waits too,
    // and the main window's idle handler runs it afterwards (idleSearch).
    std::function<bool()> permitChanging;
};

// The "Журнал" page: a view of the journal session it owns. The period button, the
// search box, the grid with its painted header and popup menu, the bottom bar with the
// record commands and the status; the session does the work, the tab asks and answers
// the user and shows what the session holds.
class JournalTab : public QWidget {
    Q_OBJECT
public:
    explicit JournalTab(QWidget* parent = nullptr);
    ~JournalTab() override;

    JournalSession& session() { return *session_; }
    // The working folder (ending with '/'): another folder's journal is read at the next
    // visit of the tab.
    void setDatapath(const QString& datapath);
    // The working folder does not answer since `since` (null: it answers again): the line
    // under the records says so, and the journal is neither read nor changed meanwhile.
    void setFolderAway(const QDateTime& since);
    // Where the journal lives (the setting "journaldb"): empty for the working folder's
    // file, else a PostgreSQL connection string. The journal is read again at the next
    // visit of the tab. Returns why the string cannot be used, or empty.
    QString setServer(const QString& conninfo);
    void setHost(JournalHost host) { host_ = std::move(host); }
    // The settings folder, where the workbook export goes; the export button waits for it.
    void setExportFolder(const QString& folder);
    // Hands exported workbooks to an application; tests record them instead.
    void setDocumentOpener(DocumentOpener opener) { opener_ = std::move(opener); }

    // The journal tab became the active page: the first time, convert a legacy journal and
    // read the journal; later, catch up with column widths that changed meanwhile.
    void tabActivated();
    // The deferred search: runs once typing in the search box has paused (0.432 s) and
    // the permit has not changed for 0.216 s. The main window's idle handler calls it
    // after its render; the search box's own timer calls it too.
    void idleSearch();

    // "Добавить наряд в журнал" of the permit tab: asks, then adds the permit; the tab
    // asks to be shown (showRequested) and shows the new record.
    void addPermit(const Permit& permit);
    // The record commands of the bottom bar and the popup menu, on the selected row.
    void openSelected();   // "<   Открыть", also a double click
    void editSelected();   // "Изменить": number and dates in the record dialog
    void deleteSelected(); // "Удалить"
    // "Обновить журнал из файла" (F5).
    void reload();
    // "К последней записи" (End).
    void showLast();
    // The period button: the period dialog, then the view of that period.
    void choosePeriod();

    // "Выгрузить журнал": the rows of the view as a workbook in the settings folder, opened
    // with the desktop's application for it. An empty view does nothing.
    void exportToExcel();

    // Before the program quits: with a change of the server journal still waiting for the
    // server, asks whether to quit all the same, saying that its outcome is unknown; when
    // the answer is yes, the change is given up at once.
    bool mayClose();

    // Edit and delete act only on a selected row whose top edge is in sight.
    bool selectedRowInSight() const;

    // The pause after the last keystroke before the search runs, and how long the grid
    // flashes on a reload; tests shorten them.
    static constexpr std::chrono::milliseconds kSearchPause{432};
    void setSearchPause(std::chrono::milliseconds pause) { searchPause_ = pause; }
    void setFlashTime(std::chrono::milliseconds time) { flashTime_ = time; }

    JournalGrid* grid() const { return grid_; }
    PeriodDialog* periodDialog() const { return periodDialog_; }
    RecordDialog* recordDialog() const { return recordDialog_; }
    QString statusText() const;

signals:
    // A permit was added: the journal tab should become the active page.
    void showRequested();
    // "Открыть": the main window shows this permit, the record with this identifier, as
    // "Наряд из журнала" (the unsaved changes of the permit on screen have been asked about
    // already).
    void openPermit(const zvq::Permit& permit, const QString& recordId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildBottomBar();
    void layoutToolbar();
    void layoutColumns();
    void fitHeader();
    // Follows the session: the rebuilt view, and the place in it.
    void showView();
    void showStatus();
    // The line under the records: the working folder or the server out of reach, or the
    // journal not loaded.
    void showServerState();
    void showLoading();
    void serverRefused(const QString& reason);
    void searchChanged();
    void timeoutMessage();
    // While the journal takes no changes (the working folder away; the server journal still
    // loading, or out of reach), a change is refused before the user confirms or types
    // anything for it: true when it was.
    bool refusedAtOnce(ServerJournal::Change change);
    // Runs an operation; when it failed because the server wants a password, asks for one
    // (kept for this run only) and runs it once more.
    JournalOutcome withPassword(const std::function<JournalOutcome()>& operation);

    JournalSession* session_;
    JournalHost host_;
    bool headerStale_ = false;
    // Set while the tab puts the session's place on the grid: the grid's own reports of
    // its moves meanwhile are not the user's.
    bool following_ = false;
    // A password was typed for the server: its refusal is worth saying.
    bool passwordGiven_ = false;

    QWidget* toolbar_ = nullptr;
    QToolButton* periodButton_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QToolButton* reloadButton_ = nullptr;
    QToolButton* excelButton_ = nullptr;
    QString exportFolder_;
    DocumentOpener opener_ = openWithDesktop;
    QWidget* headerPanel_ = nullptr;
    JournalHeader* header_ = nullptr;
    JournalGrid* grid_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* serverLine_ = nullptr;
    QProgressBar* loadProgress_ = nullptr;
    QPushButton* cancelLoad_ = nullptr;
    QMenu* menu_ = nullptr;
    PeriodDialog* periodDialog_ = nullptr;
    RecordDialog* recordDialog_ = nullptr;

    std::chrono::milliseconds searchPause_ = kSearchPause;
    std::chrono::milliseconds flashTime_ = Flash::kDuration;
    QElapsedTimer searchChangedAt_;
    bool searchPending_ = false;
    QTimer searchTimer_;
};

} // namespace zvq
