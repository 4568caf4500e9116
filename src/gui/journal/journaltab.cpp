/*
 * A page widget that shows a journal session and turns the user's actions into calls on it. The
 * constructor builds a hand-placed toolbar (period, search, export, reload), a painted header over
 * the grid, a red server-state line and a bottom bar with record commands, load progress and
 * status. Grid moves flow into the session as its selected and top row, except while showView puts
 * the session's place back on the grid. Record commands check refusedAtOnce, confirm with the
 * user, run under a wait cursor through withPassword, then report the outcome. Search text reaches
 * the filter only after a typing pause, through a single-shot timer.
 */
#include "gui/journal/journaltab.h"

#include "core/journal/journalworkbook.h"
#include "core/journal/serverjournal.h"
#include "gui/journal/journalgrid.h"
#include "gui/journal/journalheader.h"
#include "gui/journal/perioddialog.h"
#include "gui/journal/recorddialog.h"
#include "gui/output/exportmessage.h"
#include "gui/kit/keyhint.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/passwordprompt.h"
#include "gui/kit/toolbutton.h"
#include "gui/kit/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace zvq {
namespace {

const QColor kHeaderFill(221, 221, 221);
// Fixed pixel heights of the toolbar and the bottom bar; the toolbar's children are placed by hand
// inside its 41 pixels, so the 37-pixel period button at y 2 leaves 2 pixels below it.
constexpr int kToolsHeight = 41;
constexpr int kBottomHeight = 32;

} // namespace

// The session has this tab as its QObject parent, so it is deleted with the tab; every child
// widget is made before the connections that refer to it.
JournalTab::JournalTab(QWidget* parent) : QWidget(parent), session_(new JournalSession(this)) {
    setObjectName(QStringLiteral("journaltab"));
    periodDialog_ = new PeriodDialog(this);
    recordDialog_ = new RecordDialog(this);

    headerPanel_ = new QWidget(this);
    headerPanel_->setObjectName(QStringLiteral("header"));
    headerPanel_->setAutoFillBackground(true);
    QPalette pal = headerPanel_->palette();
    pal.setColor(QPalette::Window, kHeaderFill);
    headerPanel_->setPalette(pal);
    header_ = new JournalHeader(headerPanel_);
    auto* headerFill = new QVBoxLayout(headerPanel_);
    headerFill->setContentsMargins(0, 0, 0, 0);
    headerFill->addWidget(header_);

    grid_ = new JournalGrid(*session_, this);
    // The filter lets eventFilter see the grid's resizes, which redistribute the column widths.
    grid_->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // While showView applies the session's place, the grid's reports are its own
                // intermediate moves and would overwrite the row the session is restoring.
                if (following_)
                    return;
                // An invalid index, as after a reset to an empty model, stores -1: no row
                // selected.
                session_->setSelectedRow(current.isValid() ? current.row() : -1);
                showStatus();
            });
    // The scroll value is the top row; the session keeps it so a rebuilt view comes back at the
    // same place.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
        if (!following_)
            session_->setTopRow(top);
    });
    connect(grid_, &JournalGrid::doubleClicked, this, &JournalTab::openSelected);
    connect(grid_, &JournalGrid::endPressed, this, &JournalTab::showLast);
    connect(session_, &JournalSession::viewChanged, this, &JournalTab::showView);
    // Asks first to become the shown page, then selects and scrolls to the last row.
    connect(session_, &JournalSession::recordAdded, this, [this] {
        emit showRequested();
        showLast();
    });
    // Once the operation has finished and the view shows its result.
    connect(
        session_, &JournalSession::noticed, this,
        [this](const QString& text) {
            msgbox(this, text, QStringLiteral("Внимание!"), MsgIcon::Information);
        },
        Qt::QueuedConnection);

    // One action serves both the F5 shortcut and the popup menu entry, so both run reload.
    auto* reloadAction = new QAction(QIcon::fromTheme(QStringLiteral("view-refresh")),
                                     QStringLiteral("Обновить журнал из файла"), this);
    reloadAction->setShortcut(Qt::Key_F5);
    // Wherever the focus is in the window, while this page is the one shown: a hidden
    // page's shortcut does not fire.
    reloadAction->setShortcutContext(Qt::WindowShortcut);
    connect(reloadAction, &QAction::triggered, this, &JournalTab::reload);
    // Added to the tab so the shortcut belongs to this page.
    addAction(reloadAction);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("lpop"));
    menu_->addAction(QIcon::fromTheme(QStringLiteral("document-open")),
                     QStringLiteral("Открыть наряд"), this, &JournalTab::openSelected);
    menu_->addAction(QIcon::fromTheme(QStringLiteral("document-properties")),
                     QStringLiteral("Изменить наряд"), this, &JournalTab::editSelected);
    menu_->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")),
                     QStringLiteral("Удалить наряд"), this, &JournalTab::deleteSelected);
    menu_->addSeparator();
    menu_->addAction(reloadAction);
    // The popup is shown by hand: the requested position is in the viewport's coordinates, so the
    // viewport maps it to the screen.
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { menu_->popup(grid_->viewport()->mapToGlobal(at)); });

    // Toolbar, header panel, grid, server line, bottom bar from top to bottom; the grid's stretch
    // of 1 gives it all the height the fixed-height rows leave.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addWidget(headerPanel_);
    column->addWidget(grid_, 1);
    // What the records shown are not: a line of its own under them, read whole even at the
    // window's smallest width, where the bottom bar's buttons would leave no room for it.
    serverLine_ = new QLabel(this);
    serverLine_->setObjectName(QStringLiteral("ptoffline"));
    serverLine_->setStyleSheet(QStringLiteral("color: #a00000; background: #fdecea; padding: 3px 6px"));
    serverLine_->setWordWrap(true);
    serverLine_->hide();
    column->addWidget(serverLine_);
    column->addWidget(buildBottomBar());

    // Single-shot: each keystroke restarts it, so only a pause lets it fire.
    searchTimer_.setSingleShot(true);
    connect(&searchTimer_, &QTimer::timeout, this, &JournalTab::idleSearch);

    // The first layout with whatever width the grid has now; later widths come through the grid's
    // resize events.
    layoutColumns();
    fitHeader();
    showStatus();
}

JournalTab::~JournalTab() = default;

// The toolbar has no layout: the period button and the search frame sit at fixed positions on the
// left, and layoutToolbar moves the export and reload buttons to the right edge on each resize the
// filter sees.
QWidget* JournalTab::buildToolbar() {
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("plogtools"));
    toolbar_->setFixedHeight(kToolsHeight);
    toolbar_->installEventFilter(this);

    periodButton_ = toolButton(toolbar_, "pper", QStringLiteral(" Выборка по дате начала работ"),
                               QStringLiteral("x-office-calendar"), QSize(237, 37));
    periodButton_->setText(PeriodDialog::kAll);
    periodButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    periodButton_->move(2, 2);
    connect(periodButton_, &QToolButton::clicked, this, &JournalTab::choosePeriod);

    auto* searchFrame = new QFrame(toolbar_);
    searchFrame->setObjectName(QStringLiteral("pfind"));
    searchFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    searchFrame->setAutoFillBackground(true);
    QPalette white = searchFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    searchFrame->setPalette(white);
    // Starts at x 247: the period button's 2 + 237 pixels, then an 8-pixel gap.
    searchFrame->setGeometry(247, 7, 300, 27);
    auto* glass = new QLabel(searchFrame);
    glass->setPixmap(QIcon::fromTheme(QStringLiteral("edit-find")).pixmap(16, 16));
    glass->setGeometry(5, 5, 16, 16);
    searchEdit_ = new QLineEdit(searchFrame);
    searchEdit_->setObjectName(QStringLiteral("efind"));
    searchEdit_->setFrame(false);
    searchEdit_->setMaxLength(64);
    const QKeySequence findKeys(Qt::CTRL | Qt::Key_F);
    searchEdit_->setToolTip(hintWithKeys(
        QStringLiteral("Выборка по фрагменту текста (регистр не учитывается)"), findKeys));
    // The search box from anywhere on the page, its text selected to be typed over.
    new QShortcut(findKeys, this, this, [this] {
        searchEdit_->setFocus(Qt::ShortcutFocusReason);
        searchEdit_->selectAll();
    });
    // Inside the frame, right of the 16-pixel glass icon at x 5.
    searchEdit_->setGeometry(25, 2, 271, 23);
    connect(searchEdit_, &QLineEdit::textChanged, this, &JournalTab::searchChanged);

    excelButton_ =
        toolButton(toolbar_, "sbxl", QStringLiteral("Выгрузить журнал в книгу Excel (.xlsx)"),
                   QStringLiteral("x-office-spreadsheet"));
    excelButton_->setEnabled(false); // until the settings folder is known
    connect(excelButton_, &QToolButton::clicked, this, &JournalTab::exportToExcel);
    reloadButton_ = toolButton(toolbar_, "sbupd", QStringLiteral("Обновить журнал из файла [F5]"),
                               QStringLiteral("view-refresh"));
    connect(reloadButton_, &QToolButton::clicked, this, &JournalTab::reload);
    return toolbar_;
}

// An empty folder leaves the export button disabled, so exportToExcel never runs without a target.
void JournalTab::setExportFolder(const QString& folder) {
    exportFolder_ = folder;
    excelButton_->setEnabled(!folder.isEmpty());
}

void JournalTab::exportToExcel() {
    // An empty view returns before any cursor or message.
    if (session_->view().empty())
        return;
    ExportOutcome outcome;
    {
        // The wait cursor covers only the export; the scope ends before the outcome message so it
        // is not read under the busy cursor.
        WaitCursor wait;
        // Lets the event loop apply the wait cursor before the blocking export starts.
        QApplication::processEvents();
        // The title row is as high in points as the header is in pixels on screen.
        outcome = exportJournalToExcel(session_->table(), session_->view(), header_->height(),
                                       exportFolder_, QDateTime::currentDateTime(), opener_);
    }
    // Reports the export's outcome to the user.
    showExportOutcome(this, ExportKind::journalWorkbook, outcome);
}

QWidget* JournalTab::buildBottomBar() {
    auto* bottomBar = new QFrame(this);
    bottomBar->setObjectName(QStringLiteral("pstat"));
    bottomBar->setFixedHeight(kBottomHeight);
    auto* row = new QHBoxLayout(bottomBar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    // Name, caption, tooltip and member command of each record button; the loop turns each entry
    // into a 110×28 button connected to its command, in this order from the left.
    const std::tuple<const char*, const char*, const char*, void (JournalTab::*)()> buttons[] = {
        {"sblogopen", "<   Открыть", "Открыть выбранный наряд  (Двойной клик)",
         &JournalTab::openSelected},
        {"sblogedit", "Изменить", "Изменить в наряде номер и дату ", &JournalTab::editSelected},
        {"sblogdel", "Удалить", "Удалить выбранный наряд из журнала", &JournalTab::deleteSelected},
    };
    for (const auto& [name, caption, hint, command] : buttons) {
        QToolButton* b =
            toolButton(bottomBar, name, QString::fromUtf8(hint), QString(), QSize(110, 28));
        b->setText(QString::fromUtf8(caption));
        connect(b, &QToolButton::clicked, this, command);
        row->addWidget(b);
    }
    // The stretch pushes the progress bar, cancel button and status to the right.
    row->addStretch(1);

    // A whole load of a server journal: how far it is, and a way to end it. The bar takes
    // what the buttons and the counts leave, so its text is short.
    loadProgress_ = new QProgressBar(bottomBar);
    loadProgress_->setObjectName(QStringLiteral("ptload"));
    loadProgress_->setMinimumWidth(110);
    loadProgress_->setMaximumWidth(300);
    loadProgress_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    loadProgress_->setFormat(QStringLiteral("Загрузка: %p%"));
    loadProgress_->setToolTip(QStringLiteral("Загрузка журнала с сервера"));
    loadProgress_->hide();
    row->addWidget(loadProgress_);
    cancelLoad_ = new QPushButton(QStringLiteral("Прервать"), bottomBar);
    cancelLoad_->setObjectName(QStringLiteral("bjournalcancel"));
    cancelLoad_->hide();
    // Without a server journal there is nothing to cancel and the click does nothing.
    connect(cancelLoad_, &QPushButton::clicked, this, [this] {
        if (ServerJournal* server = session_->server())
            server->cancelLoad();
    });
    row->addWidget(cancelLoad_);

    status_ = new QLabel(bottomBar);
    status_->setObjectName(QStringLiteral("ptstat"));
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status_->setMinimumWidth(200);
    // The 34-pixel left margin keeps the text clear of the 28-pixel button placed inside the label
    // at x 2 (2 + 28 = 30).
    status_->setContentsMargins(34, 0, 0, 0);
    QToolButton* toLast = toolButton(status_, "sbend", QStringLiteral("К последней записи [End]"),
                                     QStringLiteral("go-bottom"), QSize(28, 28));
    toLast->setIconSize(QSize(16, 16));
    toLast->move(2, 0);
    connect(toLast, &QToolButton::clicked, this, &JournalTab::showLast);
    row->addWidget(status_);
    return bottomBar;
}

QString JournalTab::statusText() const {
    return status_->text();
}

// Only resizes of the two watched widgets are acted on; every event is still passed on, never
// consumed.
bool JournalTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == toolbar_)
            layoutToolbar();
        else if (watched == grid_)
            layoutColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void JournalTab::layoutToolbar() {
    const int w = toolbar_->width();
    // Right-aligned with 2-pixel gaps: with a toolbar 800 wide and buttons 30 wide, export sits at
    // x 768 and reload at 736.
    excelButton_->move(w - excelButton_->width() - 2, 2);
    reloadButton_->move(excelButton_->x() - reloadButton_->width() - 2, 2);
}

// The columns share the grid's width; the header follows at once while it is on screen,
// otherwise when the tab is shown again.
void JournalTab::layoutColumns() {
    const JournalWidths widths = journalWidths(grid_->width());
    // An unchanged width split returns at once, so repeated resizes with the same result do not
    // refit the header.
    if (widths == grid_->widths())
        return;
    grid_->setWidths(widths);
    header_->setWidths(widths);
    if (isVisible())
        fitHeader();
    else
        headerStale_ = true;
}

void JournalTab::fitHeader() {
    // The panel takes the header's fitted height first; the grid's row heights are reset after it,
    // with the new widths in place.
    headerPanel_->setFixedHeight(header_->fittedHeight());
    header_->update();
    grid_->resetHeights();
}

// --- following the session -------------------------------------------------------------

void JournalTab::showView() {
    const int row = session_->selectedRow();
    const int top = session_->topRow();
    following_ = true;
    grid_->journalModel()->reset();
    grid_->doItemsLayout();
    fitHeader();
    // Names the three figures of the status text.
    status_->setToolTip(QStringLiteral("Позиция  Выборка  Всего"));
    grid_->setCurrentRow(row);
    grid_->setTopRow(top);
    following_ = false;
    // The grid may keep the top row lower than asked: the rows below fill its height.
    session_->setSelectedRow(grid_->currentRow());
    session_->setTopRow(grid_->topRow());
    showStatus();
}

void JournalTab::showStatus() {
    status_->setText(session_->status());
}

// False for an empty view, no current row, or a row above the top; otherwise the row's top edge
// must lie within the viewport's height, so a row scrolled below the bottom edge fails.
bool JournalTab::selectedRowInSight() const {
    const int row = grid_->currentRow();
    if (session_->view().empty() || row < 0 || row < grid_->topRow())
        return false;
    const int y = grid_->rowViewportPosition(row);
    return y >= 0 && y <= grid_->viewport()->height();
}

void JournalTab::showLast() {
    // lastRow is below zero when the grid has no rows; nothing moves then.
    const int last = grid_->lastRow();
    if (last < 0)
        return;
    grid_->setCurrentRow(last);
    grid_->setTopRow(last);
    // The scroll bar at its maximum shows the last rows at the bottom, since the grid cannot keep
    // the last row at the top; with following_ clear, this move reaches the session through
    // valueChanged.
    grid_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->maximum());
}

void JournalTab::timeoutMessage() {
    // Shows the session's own text for the last failure.
    msgbox(this, session_->faultText(), QStringLiteral("Ошибка"), MsgIcon::Warning);
}

void JournalTab::setDatapath(const QString& datapath) {
    session_->setDatapath(datapath);
    // The server line is redrawn since the folder state is part of what it says.
    showServerState();
}

void JournalTab::setFolderAway(const QDateTime& since) {
    session_->setFolderAway(since);
    showServerState();
}

// The server's refusal for this kind of change comes first; an away working folder replaces it
// with its own text. Neither: false, and the caller goes on to confirm.
bool JournalTab::refusedAtOnce(ServerJournal::Change change) {
    const ServerJournal* server = session_->server();
    QString why = server ? server->refusalAtOnce(change) : QString();
    if (const QString away = session_->folderAwayText(); !away.isEmpty())
        why = away + QStringLiteral(": ничего не изменено.");
    if (why.isEmpty())
        return false;
    msgbox(this, why, QStringLiteral("Ошибка"), MsgIcon::Warning);
    return true;
}

// True at once without a server or with no change under way; otherwise a No keeps the program
// open, and a Yes gives up the change before returning true.
bool JournalTab::mayClose() {
    ServerJournal* server = session_->server();
    if (!server || !server->changeUnderWay())
        return true;
    if (msgbox(this,
               QStringLiteral("Изменение журнала на сервере ещё не завершено: если закрыть программу сейчас, "
                              "неизвестно, записано ли оно. Проверьте журнал при следующем запуске.\r\n"
                              "Закрыть программу?"),
               QStringLiteral("Журнал"), MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return false;
    server->giveUp();
    return true;
}

QString JournalTab::setServer(const QString& conninfo) {
    // The session decides the server; its signals are connected only when one exists, and the
    // state and loading display are refreshed in either case.
    const QString problem = session_->setServer(conninfo);
    if (ServerJournal* server = session_->server()) {
        connect(server, &ServerJournal::reachabilityChanged, this, &JournalTab::showServerState);
        connect(server, &ServerJournal::changed, this, &JournalTab::showServerState);
        connect(server, &ServerJournal::loadingChanged, this, &JournalTab::showServerState);
        connect(server, &ServerJournal::loadingChanged, this, &JournalTab::showLoading);
        connect(server, &ServerJournal::loadProgress, this, [this](qint64 received, qint64 expected) {
            // The size on the server is a guess: the bar waits at its end rather than run past it.
            loadProgress_->setFormat(QStringLiteral("Загрузка: %p%"));
            loadProgress_->setRange(0, 1000);
            // Scaled to 0–1000 in 64-bit before dividing: 250 of 1000 bytes gives 250; 3000 of an
            // expected 2000 gives 1500, held at 999 so the bar stays short of full. An unknown
            // size (0) shows 0.
            loadProgress_->setValue(expected > 0 ? int(std::min<qint64>(999, received * 1000 / expected)) : 0);
        });
        connect(server, &ServerJournal::schemaProgress, this, [this](qint64 checked, qint64 rows) {
            // Each progress handler sets its own format, since the two kinds of progress share the
            // bar.
            loadProgress_->setFormat(QStringLiteral("Журнал переводится на новую схему: проверено %1 из %2 записей")
                                         .arg(checked)
                                         .arg(rows));
            loadProgress_->setRange(0, 1000);
            // Checked 40 of 200 rows gives 200 of 1000; no rows gives 0.
            loadProgress_->setValue(rows > 0 ? int(checked * 1000 / rows) : 0);
        });
        connect(server, &ServerJournal::refused, this, &JournalTab::serverRefused);
    }
    showServerState();
    showLoading();
    return problem;
}

// One line, first match wins: the folder away, then the server out of reach, then the journal not
// loaded; an empty line hides the label.
void JournalTab::showServerState() {
    const ServerJournal* server = session_->server();
    QString line = session_->folderAwayText();
    if (!line.isEmpty())
        line += QStringLiteral(", программа ждёт её");
    else if (server && !server->unreachableSince().isNull())
        line = server->awayText() + QStringLiteral(", связь восстанавливается");
    else if (server && server->notLoaded())
        line = QStringLiteral("Журнал не загружен с сервера, его записи не показаны. Загрузить: "
                              "«Обновить» [F5]");
    serverLine_->setVisible(!line.isEmpty());
    serverLine_->setText(line);
}

void JournalTab::showLoading() {
    const ServerJournal* server = session_->server();
    const bool loading = server && server->loading();
    // The busy indicator is set only when the bar is about to appear, so a later loadingChanged
    // during the same load does not wipe the progress already shown.
    if (loading && loadProgress_->isHidden()) {
        loadProgress_->setRange(0, 0); // until the first bytes come
        loadProgress_->setValue(0);
    }
    loadProgress_->setVisible(loading);
    cancelLoad_->setVisible(loading);
}

// The server refused to bring the journal up to date in the background: what it said is
// shown (unless it merely wants a password none was given for), and a password it wants is
// asked for and the journal read again.
void JournalTab::serverRefused(const QString& reason) {
    ServerJournal* server = session_->server();
    // The message is left out only when the server wants a password and none has been given in
    // this run.
    if (!server || !server->needsPassword() || passwordGiven_)
        msgbox(this, reason, QStringLiteral("Ошибка"), MsgIcon::Warning);
    // Without a server or a password wanted, the message is all there is.
    if (!server || !server->needsPassword())
        return;
    const std::optional<QString> password =
        askPassword(this, QStringLiteral("Журнал"), QStringLiteral("Пароль для сервера журнала:"));
    if (!password)
        return;
    passwordGiven_ = true;
    server->setPassword(password->toUtf8());
    // The read that was refused is started again with the password.
    session_->reload();
}

// Runs the operation once; only a failure for want of a password leads to a prompt and a second
// run, whose result is returned as it is, even if it fails again. A cancelled prompt returns the
// first failure.
JournalOutcome JournalTab::withPassword(const std::function<JournalOutcome()>& operation) {
    JournalOutcome r = operation();
    ServerJournal* server = session_->server();
    if (r != JournalOutcome::Failed || !server || !server->needsPassword())
        return r;
    // The busy cursor of the operation is not the cursor to type under.
    const bool busy = QApplication::overrideCursor() != nullptr;
    // Removes the operation's override cursor for the prompt and puts a wait cursor back
    // afterwards, one level each way.
    if (busy)
        QApplication::restoreOverrideCursor();
    const std::optional<QString> password =
        askPassword(this, QStringLiteral("Журнал"), QStringLiteral("Пароль для сервера журнала:"));
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!password)
        return r;
    passwordGiven_ = true;
    server->setPassword(password->toUtf8());
    return operation();
}

// --- filter ----------------------------------------------------------------------------

// The text is the filter's at once, for every later rebuild of the view; the rebuild for
// the search itself waits until typing pauses.
void JournalTab::searchChanged() {
    session_->setSearch(searchEdit_->text());
    // The time of this keystroke, against which idleSearch measures the pause.
    searchChangedAt_.restart();
    searchPending_ = true;
    searchTimer_.start(searchPause_);
}

// Called both by the timer and by the host's idle handler; the pending flag makes every call after
// the filter is applied a no-op.
void JournalTab::idleSearch() {
    if (!searchPending_)
        return;
    const std::chrono::milliseconds since(searchChangedAt_.elapsed());
    // The pause is counted from the last keystroke: with a 432 ms pause and 300 ms gone, the timer
    // is started again for the remaining 132 ms.
    if (since < searchPause_) {
        searchTimer_.start(searchPause_ - since);
        return;
    }
    if (session_->busy()) { // the search comes after the work on the file
        searchTimer_.start(searchPause_);
        return;
    }
    // While the permit is changing, the search stays pending without restarting the timer; a later
    // idle call or keystroke runs it.
    if (host_.permitChanging && host_.permitChanging())
        return;
    searchPending_ = false;
    session_->applyFilter();
}

void JournalTab::choosePeriod() {
    const QPoint grid = grid_->mapToGlobal(QPoint(0, 0));
    // Places the dialog 2 pixels inside the grid's left edge and 2 pixels below the header panel's
    // top, which lies the panel's height above the grid.
    periodDialog_->move(grid.x() + 2, grid.y() - headerPanel_->height() + 2);
    // A cancelled dialog changes neither the button text nor the filter.
    if (periodDialog_->exec() != QDialog::Accepted)
        return;
    periodButton_->setText(periodDialog_->periodText());
    session_->setPeriod(periodDialog_->period());
    session_->applyFilter();
}

// --- reading ---------------------------------------------------------------------------

void JournalTab::tabActivated() {
    // The journal is opened only while the session is closed; a visit with the session open only
    // catches up on the header.
    if (!session_->isOpen()) {
        WaitCursor busy;
        const JournalOutcome r = withPassword([this] { return session_->open(); });
        // The wait cursor ends before the flash and any message.
        busy.release();
        if (session_->isOpen())
            Flash::over(grid_->viewport(), flashTime_);
        // The line under the records already says that the working folder is away.
        if (r == JournalOutcome::Failed && session_->folderAwayText().isEmpty())
            timeoutMessage();
        if (session_->isOpen())
            return;
    }
    if (headerStale_) {
        headerStale_ = false;
        fitHeader();
    }
}

void JournalTab::reload() {
    // The flash starts before the reload, so the grid shows that F5 took effect even while the
    // reload blocks.
    Flash::over(grid_->viewport(), flashTime_);
    WaitCursor busy;
    const JournalOutcome r = withPassword([this] { return session_->reload(); });
    busy.release();
    if (r == JournalOutcome::Failed)
        timeoutMessage();
}

// --- record commands -------------------------------------------------------------------

void JournalTab::addPermit(const Permit& permit) {
    // Refused changes end here, before the user is asked to confirm anything.
    if (refusedAtOnce(ServerJournal::Change::Add))
        return;
    if (msgbox(this, QStringLiteral("Этот наряд будет добавлен в журнал.   \r\nПродолжить?"),
               QStringLiteral("Подтверждение"), MsgIcon::Question,
               MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    WaitCursor busy;
    // Captured by reference: withPassword may run the add twice.
    const JournalOutcome r = withPassword([&] { return session_->add(permit); });
    busy.release();
    if (r == JournalOutcome::Failed)
        timeoutMessage();
    else if (r == JournalOutcome::Hidden)
        msgbox(this,
               QStringLiteral("Наряд добавлен в журнал, но не отображается в текущей выборке.   "
                              "\r\nЧтобы увидеть его, измените условия выборки.   "),
               QStringLiteral("Внимание!"), MsgIcon::Information);
}

void JournalTab::editSelected() {
    if (!selectedRowInSight() || refusedAtOnce(ServerJournal::Change::Edit))
        return;
    // The record the dialog shows is the one changed, whatever the view does meanwhile.
    const QString id = session_->selectedId();
    // The values the dialog opens with; they go to the session along with the typed values and the
    // identifier taken before the dialog.
    const std::optional<RecordEdit> shown = session_->selectedEdit();
    if (!shown)
        return;
    // A write that failed does not cost what was typed: the dialog comes back with it, to
    // try again or to cancel.
    RecordEdit typed = *shown;
    JournalOutcome r = JournalOutcome::Failed;
    // A failed write shows the fault and opens the dialog again with the typed values; only a
    // cancel or an outcome other than Failed leaves the loop.
    while (r == JournalOutcome::Failed) {
        // The grid is marked pending only while the dialog is open.
        grid_->setPending(true);
        recordDialog_->setValues(typed);
        const bool accepted = recordDialog_->exec() == QDialog::Accepted;
        grid_->setPending(false);
        if (!accepted)
            return;
        typed = recordDialog_->values();
        WaitCursor busy;
        r = withPassword([&] { return session_->edit(id, typed, *shown); });
        busy.release();
        if (r == JournalOutcome::Failed)
            timeoutMessage();
    }
    switch (r) {
    case JournalOutcome::Gone:
        msgbox(this,
               QStringLiteral("Изменение невозможно, запись была удалена другим пользователем!   "),
               QStringLiteral("Наряд"), MsgIcon::Warning);
        break;
    case JournalOutcome::Hidden:
        msgbox(this,
               QStringLiteral("После внесенных изменений, запись не отображается в текущей "
                              "выборке.   \r\nЧтобы увидеть ее, измените условия выборки.   "),
               QStringLiteral("Внимание!"), MsgIcon::Information);
        break;
    default:
        break;
    }
}

void JournalTab::deleteSelected() {
    if (!selectedRowInSight() || refusedAtOnce(ServerJournal::Change::Delete))
        return;
    // The record marked while the question is open is the one deleted.
    const QString id = session_->selectedId();
    // The question names the record, so that the user sees which one goes, whatever row
    // the eye was on.
    const QString named =
        journalRecordTitle(session_->table().record(session_->recordAt(session_->selectedRow())));
    grid_->setPending(true);
    // No is the default answer, so a stray Enter keeps the record.
    const MsgAnswer answer = msgbox(
        this,
        QStringLiteral("Вы собираетесь удалить из журнала запись:\r\n") + named +
            QStringLiteral("\r\nПродолжить?"),
        QStringLiteral("Внимание!"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No);
    grid_->setPending(false);
    if (answer != MsgAnswer::Yes)
        return;

    WaitCursor busy;
    const JournalOutcome r = withPassword([&] { return session_->remove(id); });
    busy.release();
    if (r == JournalOutcome::Failed)
        timeoutMessage();
}

void JournalTab::openSelected() {
    // A selected row with no record behind it does nothing.
    if (session_->recordAt(session_->selectedRow()) < 0)
        return;
    // A cancelled question about unsaved changes stops the opening.
    if (host_.asksave && !host_.asksave())
        return;
    WaitCursor busy;
    // The host's permit on screen is passed when the host provides one, otherwise a default
    // Permit; no permit in return means no signal.
    const std::optional<Permit> permit =
        session_->selectedPermit(host_.permit ? host_.permit() : Permit());
    if (permit)
        emit openPermit(*permit, session_->selectedId());
}

} // namespace zvq
