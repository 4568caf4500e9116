#pragma once

#include "journal/journalstore.h"
#include "journal/journalview.h"
#include "permit/permit.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace zvq {

class JournalGrid;
class JournalHeader;
class Tfcal;
class Tfdch;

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

// The "Журнал" page: the shared journal with its period and text filter, the grid and the
// operations on records. It owns this program's copy of the journal.
class JournalTab : public QWidget {
    Q_OBJECT
public:
    explicit JournalTab(QWidget* parent = nullptr);
    ~JournalTab() override;

    // The working folder (ending with '/'); set once at start-up, before the tab is shown.
    void setDatapath(const QString& datapath);
    void setHost(JournalHost host) { host_ = std::move(host); }

    Journal& journal() { return journal_; }
    const JournalView& logview() const;
    JournalGrid* grid() const { return sg_; }
    Tfcal* periodDialog() const { return fcal_; }
    Tfdch* recordDialog() const { return fdch_; }
    QString statusText() const;

    // The journal tab became the active page: the first time, convert a legacy journal and
    // read the journal; later, catch up with column widths that changed meanwhile.
    void tabActivated();
    // The deferred search: runs once typing in the search box has paused for 0.432 s and
    // the permit has not changed for 0.216 s. The main window's idle handler calls it
    // after its render; the search box's own timer calls it too.
    void idleSearch();

    // "Добавить наряд в журнал": asks, then adds.
    void sbregClick(const Permit& permit);
    // Adds the permit as a new record; true when it was written.
    bool logadd(const Permit& permit);
    void sblogeditClick();
    void sblogdelClick();
    void sblogopenClick();
    // "Обновить журнал из файла" (F5).
    void sbupdClick();
    void sbendClick();
    void pperClick();

    void logfill();
    void updateheight();
    bool logrowvisible() const;

    static constexpr int kSearchPauseMs = 432;
    static constexpr int kFlashMs = 69;

signals:
    // A permit was added: the journal tab should become the active page.
    void showRequested();
    // "Открыть": the main window shows this permit as "Наряд из журнала" (the unsaved
    // changes of the permit on screen have been asked about already).
    void openPermit(const zvq::Permit& permit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Place {
        int row = -1;
        int top = 0;
        QString id;
    };
    QWidget* buildToolbar();
    QWidget* buildBottomBar();
    void layoutToolbar();
    void layoutColumns();
    void efindChange();
    // Re-reads the journal when the file changed, keeping the selected record.
    void reload(bool fill);
    void sgSelectCell(int row);
    void selectRow(int row);
    void showFirst();
    Place remember() const;
    void restore(const Place& place, bool byIdentifier);
    bool changed(JournalResult result, qsizetype countBefore) const;
    void timeoutMessage();
    JournalFilter filter() const;

    Journal journal_;
    JournalHost host_;
    bool notRead_ = true;
    bool headerStale_ = false;

    QWidget* ptools_ = nullptr;
    QToolButton* pper_ = nullptr;
    QLineEdit* efind_ = nullptr;
    QToolButton* sbupd_ = nullptr;
    QToolButton* sbxl_ = nullptr;
    QWidget* header_ = nullptr;
    JournalHeader* pb_ = nullptr;
    JournalGrid* sg_ = nullptr;
    QLabel* ptstat_ = nullptr;
    QMenu* lpop_ = nullptr;
    QAction* reload_ = nullptr;
    Tfcal* fcal_ = nullptr;
    Tfdch* fdch_ = nullptr;

    // The period applied with "Применить": the calendars may hold dates the user picked
    // and then cancelled.
    QDate from_;
    QDate to_;

    QElapsedTimer findChanged_;
    bool searchPending_ = false;
    QTimer searchTimer_;
};

} // namespace zvq
