/*
 * Builds the journal page and keeps its grid in step with the shared journal file. Operations
 * follow one pattern: set a busy cursor, remember the selected record and top row, read or update
 * the file through journal_, rebuild the view with logfill() from the period and search text, then
 * restore the selection by record identifier or by row, releasing the cursor before any message.
 * The toolbar and columns are laid out by hand on resize through the event filter, and column
 * widths flow from the grid's width to both the grid and the painted header. Typing in the search
 * box is debounced by a timer and an elapsed clock.
 */
#include "journal/ui/journaltab.h"

#include "widgets/msgbox.h"
#include "journal/journaledit.h"
#include "journal/journalpermit.h"
#include "journal/ui/journalgrid.h"
#include "journal/ui/perioddialog.h"
#include "journal/ui/recorddialog.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zvq {
namespace {

const QColor kHeaderFill(221, 221, 221);
constexpr int kToolsHeight = 41;
constexpr int kBottomHeight = 32;

// The hourglass while the journal file is read or written; given back before a message.
class BusyCursor {
public:
    // The wait cursor is set on construction; held_ starts true, so exactly one restore matches
    // it.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // The first call restores the cursor and clears held_; later calls and the destructor do
    // nothing, so a caller can release before a message box and still let the destructor run.
    void release() {
        if (held_)
            QApplication::restoreOverrideCursor();
        held_ = false;
    }

private:
    bool held_ = true;
};

// Every button here is auto-raised, flat until hovered, and carries the hint as its tool tip and
// the given object name.
QToolButton* flatButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setToolTip(hint);
    return b;
}

// Icon-only toolbar buttons: 50 by 37 px with a 24 px theme icon.
QToolButton* glyphButton(QWidget* parent, const char* name, const QString& hint,
                         const QString& icon) {
    QToolButton* b = flatButton(parent, name, hint);
    b->setFixedSize(50, 37);
    b->setIconSize(QSize(24, 24));
    b->setIcon(QIcon::fromTheme(icon));
    return b;
}

// Text-only bottom-bar buttons of 110 by 28 px.
QToolButton* captionButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint) {
    QToolButton* b = flatButton(parent, name, hint);
    b->setText(caption);
    b->setFixedSize(110, 28);
    return b;
}

} // namespace

JournalTab::JournalTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("journaltab"));
    // The period and record dialogs are created once and kept for the life of the tab, so they
    // keep their state between uses.
    fcal_ = new Tfcal(this);
    fdch_ = new Tfdch(this);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("header"));
    header_->setAutoFillBackground(true);
    QPalette pal = header_->palette();
    pal.setColor(QPalette::Window, kHeaderFill);
    header_->setPalette(pal);
    pb_ = new JournalHeader(header_);
    auto* headerFill = new QVBoxLayout(header_);
    headerFill->setContentsMargins(0, 0, 0, 0);
    headerFill->addWidget(pb_);

    sg_ = new JournalGrid(this);
    // Resizes of the grid reach eventFilter, which recomputes the column widths.
    sg_->installEventFilter(this);
    // Every change of the current row, including its clearing to an invalid index (row -1),
    // refreshes the position in the status text.
    connect(sg_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                sgSelectCell(current.isValid() ? current.row() : -1);
            });
    connect(sg_, &JournalGrid::doubleClicked, this, &JournalTab::sblogopenClick);
    connect(sg_, &JournalGrid::endPressed, this, &JournalTab::sbendClick);

    reload_ = new QAction(QIcon::fromTheme(QStringLiteral("view-refresh")),
                          QStringLiteral("Обновить журнал из файла"), this);
    reload_->setShortcut(Qt::Key_F5);
    // F5 fires only while the focus is inside this tab; the same action object also appears in the
    // context menu below.
    reload_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(reload_, &QAction::triggered, this, &JournalTab::sbupdClick);
    addAction(reload_);

    lpop_ = new QMenu(this);
    lpop_->setObjectName(QStringLiteral("lpop"));
    lpop_->addAction(QIcon::fromTheme(QStringLiteral("document-open")),
                     QStringLiteral("Открыть наряд"), this, &JournalTab::sblogopenClick);
    lpop_->addAction(QIcon::fromTheme(QStringLiteral("document-properties")),
                     QStringLiteral("Изменить наряд"), this, &JournalTab::sblogeditClick);
    lpop_->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")),
                     QStringLiteral("Удалить наряд"), this, &JournalTab::sblogdelClick);
    lpop_->addSeparator();
    lpop_->addAction(reload_);
    sg_->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested point is in viewport coordinates, hence the mapping through
    // the viewport.
    connect(sg_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { lpop_->popup(sg_->viewport()->mapToGlobal(at)); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addWidget(header_);
    column->addWidget(sg_, 1);
    column->addWidget(buildBottomBar());

    // efindChange restarts this one-shot timer on each keystroke; idleSearch decides whether the
    // pause has really passed.
    searchTimer_.setSingleShot(true);
    connect(&searchTimer_, &QTimer::timeout, this, &JournalTab::idleSearch);

    // Widths, header height and a status for no selection are set up before the tab is first
    // shown.
    layoutColumns();
    updateheight();
    sgSelectCell(-1);
}

JournalTab::~JournalTab() = default;

QWidget* JournalTab::buildToolbar() {
    ptools_ = new QWidget(this);
    ptools_->setObjectName(QStringLiteral("plogtools"));
    ptools_->setFixedHeight(kToolsHeight);
    // Resizes of the toolbar reach eventFilter, which keeps the two glyph buttons at its right
    // edge.
    ptools_->installEventFilter(this);

    pper_ = flatButton(ptools_, "pper", QStringLiteral(" Выборка по дате начала работ"));
    // The caption is the active period; filter() compares it with Tfcal::kAll to decide whether
    // the dates apply.
    pper_->setText(Tfcal::kAll);
    pper_->setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    pper_->setIconSize(QSize(24, 24));
    pper_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pper_->setGeometry(2, 2, 237, 37);
    connect(pper_, &QToolButton::clicked, this, &JournalTab::pperClick);

    auto* pfind = new QFrame(ptools_);
    pfind->setObjectName(QStringLiteral("pfind"));
    pfind->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pfind->setAutoFillBackground(true);
    QPalette white = pfind->palette();
    white.setColor(QPalette::Window, Qt::white);
    pfind->setPalette(white);
    pfind->setGeometry(247, 7, 300, 27);
    auto* glass = new QLabel(pfind);
    glass->setPixmap(QIcon::fromTheme(QStringLiteral("edit-find")).pixmap(16, 16));
    glass->setGeometry(5, 5, 16, 16);
    efind_ = new QLineEdit(pfind);
    efind_->setObjectName(QStringLiteral("efind"));
    efind_->setFrame(false);
    efind_->setMaxLength(64);
    efind_->setToolTip(QStringLiteral("Выборка по фрагменту текста (регистр не учитывается)"));
    efind_->setGeometry(25, 2, 271, 23);
    connect(efind_, &QLineEdit::textChanged, this, &JournalTab::efindChange);

    sbxl_ = glyphButton(ptools_, "sbxl", QStringLiteral("Выгрузить журнал в Microsoft Excel"),
                        QStringLiteral("x-office-spreadsheet"));
    sbxl_->setEnabled(false); // the export to Excel is not available in this program
    sbupd_ = glyphButton(ptools_, "sbupd", QStringLiteral("Обновить журнал из файла [F5]"),
                         QStringLiteral("view-refresh"));
    connect(sbupd_, &QToolButton::clicked, this, &JournalTab::sbupdClick);
    return ptools_;
}

QWidget* JournalTab::buildBottomBar() {
    auto* pstat = new QFrame(this);
    pstat->setObjectName(QStringLiteral("pstat"));
    pstat->setFixedHeight(kBottomHeight);
    auto* row = new QHBoxLayout(pstat);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    // Each entry holds the object name, caption, tool tip and the member slot its click calls; the
    // strings are UTF-8 literals, converted with fromUtf8.
    const std::tuple<const char*, const char*, const char*, void (JournalTab::*)()> buttons[] = {
        {"sblogopen", "<   Открыть", "Открыть выбранный наряд  (Двойной клик)",
         &JournalTab::sblogopenClick},
        {"sblogedit", "Изменить", "Изменить в наряде номер и дату ", &JournalTab::sblogeditClick},
        {"sblogdel", "Удалить", "Удалить выбранный наряд из журнала", &JournalTab::sblogdelClick},
    };
    for (const auto& [name, caption, hint, slot] : buttons) {
        QToolButton* b =
            captionButton(pstat, name, QString::fromUtf8(caption), QString::fromUtf8(hint));
        connect(b, &QToolButton::clicked, this, slot);
        row->addWidget(b);
    }
    // The stretch pushes the status label to the right end of the bar.
    row->addStretch(1);

    ptstat_ = new QLabel(pstat);
    ptstat_->setObjectName(QStringLiteral("ptstat"));
    ptstat_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ptstat_->setMinimumWidth(200);
    // The 34 px left margin keeps the text clear of the sbend button, which sits on the label at x
    // 2 with width 28.
    ptstat_->setContentsMargins(34, 0, 0, 0);
    auto* sbend = flatButton(ptstat_, "sbend", QStringLiteral("К последней записи [End]"));
    sbend->setIcon(QIcon::fromTheme(QStringLiteral("go-bottom")));
    sbend->setGeometry(2, 0, 28, 28);
    connect(sbend, &QToolButton::clicked, this, &JournalTab::sbendClick);
    row->addWidget(ptstat_);
    return pstat;
}

void JournalTab::setDatapath(const QString& datapath) {
    journal_.setDatapath(datapath);
}

const JournalView& JournalTab::logview() const {
    return sg_->journalModel()->view();
}

QString JournalTab::statusText() const {
    return ptstat_->text();
}

// Only resizes are acted on; every event is passed on to QWidget, so nothing is filtered out.
bool JournalTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == ptools_)
            layoutToolbar();
        else if (watched == sg_)
            layoutColumns();
    }
    return QWidget::eventFilter(watched, event);
}

// Right-aligns the two buttons with 2 px gaps: for a toolbar 800 px wide, sbxl (50 px) goes to x
// 748 and sbupd to x 696.
void JournalTab::layoutToolbar() {
    const int w = ptools_->width();
    sbxl_->move(w - sbxl_->width() - 2, 2);
    sbupd_->move(sbxl_->x() - sbupd_->width() - 2, 2);
}

// The columns share the grid's width; the header follows at once while it is on screen,
// otherwise when the tab is shown again.
void JournalTab::layoutColumns() {
    // Unchanged widths return early, so a resize that leaves the columns alone keeps the measured
    // row heights.
    const JournalWidths widths = journalWidths(sg_->width());
    if (widths == sg_->widths())
        return;
    sg_->setWidths(widths);
    pb_->setWidths(widths);
    if (isVisible())
        updateheight();
    else
        headerStale_ = true;
}

// Wrapping depends on the widths, so the header takes the height of its tallest wrapped title and
// the grid forgets its row heights, measuring rows again as they are drawn.
void JournalTab::updateheight() {
    header_->setFixedHeight(pb_->fittedHeight());
    pb_->update();
    sg_->resetHeights();
}

// --- view and filter -------------------------------------------------------------------

JournalFilter JournalTab::filter() const {
    // The dates apply only when the button shows a period rather than Tfcal::kAll; the search text
    // always goes into the filter, empty or not.
    JournalFilter f;
    if (pper_->text() != Tfcal::kAll) {
        f.from = from_;
        f.to = to_;
    }
    f.text = efind_->text();
    return f;
}

// The current year goes to logview along with the filter; afterwards the rows are re-laid out,
// heights refitted and the status refreshed for whatever row is current in the new view.
void JournalTab::logfill() {
    const JournalTable& table = journal_.table();
    sg_->journalModel()->setView(&table,
                                 zvq::logview(table, filter(), QDate::currentDate().year()));
    sg_->doItemsLayout();
    updateheight();
    ptstat_->setToolTip(QStringLiteral("Позиция  Выборка  Всего"));
    sgSelectCell(sg_->currentRow());
}

void JournalTab::sgSelectCell(int row) {
    // The status is built from the position, the view's length and the total number of records in
    // the table.
    ptstat_->setText(logstatus(row, qsizetype(logview().size()), journal_.table().count()));
}

void JournalTab::selectRow(int row) {
    sg_->setCurrentRow(row);
    // The status uses the row the grid holds after the call rather than the requested one.
    sgSelectCell(sg_->currentRow());
}

// After a new filter the first row is selected and scrolled to the top.
void JournalTab::showFirst() {
    selectRow(0);
    sg_->setTopRow(0);
}

// Edit and delete act only on a selected row in sight: false for an empty view, no selection, a
// row above the top row, or one whose top lies below the viewport's bottom.
bool JournalTab::logrowvisible() const {
    const int row = sg_->currentRow();
    if (logview().empty() || row < 0 || row < sg_->topRow())
        return false;
    const int y = sg_->rowViewportPosition(row);
    return y >= 0 && y <= sg_->viewport()->height();
}

void JournalTab::sbendClick() {
    const int last = sg_->lastRow();
    // An empty view has last row -1: nothing to select.
    if (last < 0)
        return;
    selectRow(last);
    sg_->setTopRow(last);
    // Pushing the scroll bar to its maximum after setTopRow scrolls as far down as the grid
    // allows.
    sg_->verticalScrollBar()->setValue(sg_->verticalScrollBar()->maximum());
}

// Captures the selection as row, top row and the record's identifier; id stays empty when the
// current row maps to no valid table index.
JournalTab::Place JournalTab::remember() const {
    Place p;
    p.row = sg_->currentRow();
    p.top = sg_->topRow();
    const qsizetype i = sg_->journalModel()->record(p.row);
    if (i >= 0 && i < journal_.table().count())
        p.id = journal_.table().field(i, jf::id);
    return p;
}

// The identifier's row in the rebuilt view is preferred, the old row number is the fallback, and
// both rows are clamped into the view: old row 12 in a view now ending at row 9 selects 9; an
// empty view (last -1) clamps to 0.
void JournalTab::restore(const Place& place, bool byIdentifier) {
    const int last = sg_->lastRow();
    int row = -1;
    if (byIdentifier)
        row = int(logfindview(logview(), journal_.table(), place.id));
    if (row < 0)
        row = place.row;
    selectRow(std::clamp(row, 0, std::max(last, 0)));
    sg_->setTopRow(std::clamp(place.top, 0, std::max(last, 0)));
}

// Whether the table may differ from what the view was built on: a read that failed
// half-way leaves it empty.
bool JournalTab::changed(JournalResult result, qsizetype countBefore) const {
    // A failure that leaves the record count as it was keeps the current view.
    return result == JournalResult::Done || journal_.table().count() != countBefore;
}

void JournalTab::timeoutMessage() {
    msgbox(this, journalTimeoutText(), QStringLiteral("Ошибка"), MsgIcon::Warning);
}

void JournalTab::efindChange() {
    // Each keystroke restarts the clock and the timer, so only the pause after the last keystroke
    // counts.
    findChanged_.restart();
    searchPending_ = true;
    searchTimer_.start(kSearchPauseMs);
}

void JournalTab::idleSearch() {
    if (!searchPending_)
        return;
    // Called before the pause is over, for example by the main window's idle handler, it re-arms
    // the timer for the rest: 300 ms after the last keystroke it waits another 132 ms.
    const qint64 since = findChanged_.elapsed();
    if (since < kSearchPauseMs) {
        searchTimer_.start(int(kSearchPauseMs - since));
        return;
    }
    // While the permit is changing the search stays pending and the timer is not re-armed, so a
    // later call from the host runs it.
    if (host_.permitChanging && host_.permitChanging())
        return;
    searchPending_ = false;
    logfill();
    showFirst();
}

void JournalTab::pperClick() {
    // The header lies directly above the grid, so this places the calendar dialog 2 px inside the
    // header's top-left corner.
    const QPoint grid = sg_->mapToGlobal(QPoint(0, 0));
    fcal_->move(grid.x() + 2, grid.y() - header_->height() + 2);
    // On cancel the caption and from_/to_ stay as they were, whatever the calendars now show.
    if (fcal_->exec() != QDialog::Accepted)
        return;
    pper_->setText(fcal_->period());
    from_ = fcal_->from();
    to_ = fcal_->to();
    logfill();
    showFirst();
}

// --- reading ---------------------------------------------------------------------------

void JournalTab::tabActivated() {
    // notRead_ clears only when conversion succeeds; any other result leaves it set, so the next
    // activation tries again.
    if (notRead_) {
        switch (journal_.convertlog()) {
        case JournalResult::Done:
            notRead_ = false;
            // A converted journal is in memory already and the file unchanged since, so
            // the view is filled whatever the reload finds.
            reload(true);
            return;
        case JournalResult::TimedOut:
            timeoutMessage();
            break;
        default:
            break;
        }
    }
    // Column widths that changed while the tab was hidden are applied to the header and row
    // heights now.
    if (headerStale_) {
        headerStale_ = false;
        updateheight();
    }
}

void JournalTab::sbupdClick() {
    reload(false);
}

void JournalTab::reload(bool fill) {
    // A short flash of the grid marks the reload, ended after kFlashMs by a single-shot timer tied
    // to the grid.
    sg_->startFlash();
    QTimer::singleShot(kFlashMs, sg_, &JournalGrid::endFlash);

    BusyCursor busy;
    // Place and count are taken before the read, so the view can be compared with and restored to
    // what was on screen.
    const Place before = remember();
    const qsizetype count = journal_.table().count();
    const JournalResult r = journal_.reload();
    // fill forces a rebuild; otherwise the view is rebuilt only if the table may have changed.
    if (fill || changed(r, count)) {
        logfill();
        restore(before, true);
    }
    busy.release();
    if (r == JournalResult::TimedOut)
        timeoutMessage();
}

// --- operations ------------------------------------------------------------------------

void JournalTab::sbregClick(const Permit& permit) {
    if (msgbox(this, QStringLiteral("Этот наряд будет добавлен в журнал.   \r\nПродолжить?"),
               QStringLiteral("Подтверждение"), MsgIcon::Question,
               MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    logadd(permit);
}

bool JournalTab::logadd(const Permit& permit) {
    BusyCursor busy;
    // The identifier is kept to check afterwards whether the new record became the view's last
    // row.
    const TJournalRecord record = logrecord(permit);
    const QString id = record.field(jf::id);
    const qsizetype count = journal_.table().count();
    const JournalResult r = journal_.update([&](JournalTable& t) {
        t.append(record);
        return true;
    });
    // On failure the selection is kept rather than moved to the new record.
    if (r != JournalResult::Done) {
        // The record may be in memory only; the view shows what memory holds.
        if (changed(r, count)) {
            const Place before = remember();
            logfill();
            restore(before, true);
        }
        busy.release();
        if (r == JournalResult::TimedOut)
            timeoutMessage();
        return false;
    }
    // On success the view is rebuilt, the last row selected, the page brought forward through
    // showRequested, and sbendClick scrolls to the end.
    logfill();
    selectRow(sg_->lastRow());
    emit showRequested();
    sbendClick();
    busy.release();
    // When the filter excludes the new record, the view's last row holds another record or none,
    // and the user is told how to see it; the add still returns true.
    const qsizetype shown = sg_->journalModel()->record(sg_->lastRow());
    if (shown < 0 || journal_.table().field(shown, jf::id) != id)
        msgbox(this,
               QStringLiteral("Наряд добавлен в журнал, но не отображается в текущей выборке.   "
                              "\r\nЧтобы увидеть его, измените условия выборки.   "),
               QStringLiteral("Внимание!"), MsgIcon::Information);
    return true;
}

void JournalTab::sblogeditClick() {
    if (!logrowvisible())
        return;
    const qsizetype i = sg_->journalModel()->record(sg_->currentRow());
    const RecordEdit shown = recordEdit(journal_.table(), i, QDate::currentDate());
    // The selected row turns red for as long as the dialog is open.
    sg_->setPending(true);
    fdch_->setValues(shown);
    const bool accepted = fdch_->exec() == QDialog::Accepted;
    sg_->setPending(false);
    const RecordEdit edited = fdch_->values();
    // Cancel or unchanged values end here without touching the file.
    if (!accepted || edited.sameValues(shown))
        return;

    BusyCursor busy;
    const Place before = remember();
    bool found = false;
    const JournalResult r = journal_.update([&](JournalTable& t) {
        // The record is looked up by identifier in the table handed to the update, since another
        // workstation may have moved or removed it since the view was built.
        const qsizetype at = logfind(t, before.id);
        if (at < 0)
            return false;
        found = true;
        applyRecordEdit(t, at, edited, shown);
        return true;
    });
    // The view is rebuilt and the selection restored whatever the result, so the grid shows what
    // memory holds.
    logfill();
    restore(before, true);
    busy.release();
    switch (r) {
    case JournalResult::TimedOut:
        timeoutMessage();
        return;
    // Missing ends with the rebuilt view and no message.
    case JournalResult::Missing:
        return;
    default:
        break;
    }
    // found stays false when the identifier was gone; a record that was found may still drop out
    // of the filtered view after its number or dates changed.
    if (!found)
        msgbox(this,
               QStringLiteral("Изменение невозможно, запись была удалена другим пользователем!   "),
               QStringLiteral("Наряд"), MsgIcon::Warning);
    else if (logfindview(logview(), journal_.table(), before.id) < 0)
        msgbox(this,
               QStringLiteral("После внесенных изменений, запись не отображается в текущей "
                              "выборке.   \r\nЧтобы увидеть ее, измените условия выборки.   "),
               QStringLiteral("Внимание!"), MsgIcon::Information);
}

void JournalTab::sblogdelClick() {
    if (!logrowvisible())
        return;
    sg_->setPending(true);
    const MsgAnswer answer = msgbox(
        this, QStringLiteral("Вы собираетесь удалить эту запись из журнала!   \r\nПродолжить?"),
        QStringLiteral("Внимание!"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No);
    sg_->setPending(false);
    if (answer != MsgAnswer::Yes)
        return;

    BusyCursor busy;
    const Place before = remember();
    const JournalResult r = journal_.update([&](JournalTable& t) {
        // A record another workstation removed already is simply not there any more.
        const qsizetype at = logfind(t, before.id);
        // A negative index still returns true: the record is gone either way.
        if (at >= 0)
            t.remove(at);
        return true;
    });
    // The next record takes the deleted one's row.
    logfill();
    // Restored by row, not identifier, because the deleted id is no longer in the view; deleting
    // the last row clamps to the new last row.
    restore(before, false);
    busy.release();
    if (r == JournalResult::TimedOut)
        timeoutMessage();
}

void JournalTab::sblogopenClick() {
    const qsizetype i = sg_->journalModel()->record(sg_->currentRow());
    // Nothing to open for an empty view or a row that maps to no valid table index.
    if (logview().empty() || i < 0 || i >= journal_.table().count())
        return;
    // A cancelled unsaved-changes question stops the open; with no asksave set there is no
    // question.
    if (host_.asksave && !host_.asksave())
        return;
    BusyCursor busy;
    // Without a host permit function, a default Permit is the base logrestore fills from the
    // record.
    const Permit base = host_.permit ? host_.permit() : Permit();
    emit openPermit(logrestore(journal_.table().record(i), base));
}

} // namespace zvq
