/*
 * The permit page of the main window: a toolbar on top, the preview in the middle and the input
 * panel with the PermitPages at the bottom. A field edit comes in through fieldChanged, which
 * marks the session changed, stamps the time and arms the single-shot pause_; afterPause re-arms
 * it until kDebounceMs have passed since the last change, then renderPermit fills the blank, marks
 * overflows and rechecks the safety rules, and buildPreview shows the result. PermitSession's
 * replaced signal reloads the pages and renders at once, without the pause. Print, PDF, .docx
 * export and adding to the journal each pass confirmRemarks first; the blank manager and the .docx
 * export stay disabled until connectFolders.
 */
#include "gui/permit/permittab.h"

#include "core/blanks/blankfile.h"
#include "core/journal/journalsession.h"
#include "gui/blanks/blankeditor.h"
#include "gui/blanks/blankmanager.h"
#include "gui/output/exportmessage.h"
#include "gui/output/pdfcommand.h"
#include "gui/output/printcontroller.h"
#include "core/output/worddocument.h"
#include "core/permit/permitfile.h"
#include "gui/permit/permitpages.h"
#include "gui/refbooks/bookeditor.h"
#include "gui/refbooks/booklist.h"
#include "gui/refbooks/picker.h"
#include "gui/render/preview.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/keyhint.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/toolbutton.h"
#include "gui/kit/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace zvq {
namespace {

// Height of the toolbar strip; the preview starts right under it.
constexpr int kToolsHeight = 41;
// Height of the shown input panel, and of the pages inside it.
constexpr int kPanelHeight = 375;
// Height of the collapsed panel: room for the 26 px show bar plus 2 px margins.
constexpr int kHiddenPanelHeight = 30;
// How long an output status stays before its timer hides it.
constexpr int kPrintStatusMs = 6000;
// Beside Ctrl+P: the same sheets, into a file.
const QKeySequence kPdfKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_P);

// Opening accepts both extensions; saving, below, writes only .zvqp.
const QString kPermitFilter = QStringLiteral("Наряды (*.zvqp *.zvqo)");
const QString kSaveFilter = QStringLiteral("Наряды (*.zvqp)");

// The order the Ctrl + wheel ladder walks the view modes in.
constexpr int kLadder[] = {kByWidth, kAsIs, kTwoSides, kWhole};

} // namespace

// The arguments are joined with spaces so a path split at its spaces comes back whole, e.g.
// {"C:\My", "permit.zvqp"} gives "C:\My permit.zvqp"; "\"a b.zvqp\"" gives a b.zvqp.
QString commandLinePermit(const QStringList& arguments) {
    QString path = arguments.join(u' ').trimmed();
    // Only a pair of enclosing quotes is dropped: a lone quote must not cut a letter off
    // (or, alone, index an empty string), and a quote is a legal letter of a file name.
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    // Anything but an existing file that isPermitPath accepts yields an empty string, which
    // callers can take as "no permit to open".
    if (path.isEmpty() || !QFileInfo(path).isFile() || !isPermitPath(path))
        return {};
    return path;
}

// blank_ starts as an empty table and is filled in place by loadBlank, so pointers taken through
// blank_.get() stay valid.
PermitTab::PermitTab(PermitSession& session, Settings& settings, QWidget* parent)
    : QWidget(parent), session_(session), settings_(settings), blank_(std::make_unique<RenderTable>()) {
    setObjectName(QStringLiteral("tsnar"));
    buildToolbar();

    preview_ = new PermitPreview(this);
    connect(preview_, &PermitPreview::modeChosen, this, &PermitTab::setViewMode);
    // A new ratio only needs the preview rebuilt, and it goes through the same pause as field
    // edits.
    connect(preview_, &PermitPreview::ratioChanged, this, [this] {
        previewPending_ = true;
        schedule();
    });
    preview_->menu()->addSeparator();
    QAction* pdf = preview_->menu()->addAction(QStringLiteral("Сохранить в PDF…"), this, &PermitTab::saveAsPdf);
    pdf->setObjectName(QStringLiteral("npdf"));
    // Named in the menu; the page's own shortcut does the work.
    pdf->setShortcut(kPdfKeys);
    // Limited to its widget, the action's keys only label the entry and do not compete with the
    // QShortcut made for the same keys in buildToolbar.
    pdf->setShortcutContext(Qt::WidgetShortcut);
    print_ = new PrintController(this);
    // The print controller reports its result as text in the toolbar's status strip.
    connect(print_, &PrintController::printed, this, &PermitTab::showOutputStatus);

    inputPanel_ = new QWidget(this);
    inputPanel_->setObjectName(QStringLiteral("btpan"));
    pages_ = new PermitPages(inputPanel_);
    connect(pages_, &PermitPages::changed, this, &PermitTab::fieldChanged);
    // The banner is a setting: it goes to settings_.fill.banner and asks for a render, but does
    // not mark the session changed or stamp a change time, so it neither makes the permit modified
    // nor delays the debounce.
    connect(pages_, &PermitPages::bannerChanged, this, [this] {
        settings_.fill.banner = pages_->banner();
        emit settingsEdited();
        requestRender();
    });

    // The hide button sits in the panel's top right corner; resizeEvent moves it there.
    hideButtonBox_ = new QWidget(inputPanel_);
    hideButtonBox_->setObjectName(QStringLiteral("pswitch"));
    auto* hideButton = new QToolButton(hideButtonBox_);
    hideButton->setObjectName(QStringLiteral("sbswitch"));
    hideButton->setAutoRaise(true);
    hideButton->setArrowType(Qt::DownArrow);
    hideButton->setToolTip(QStringLiteral("Скрыть панель"));
    hideButton->setFixedSize(22, 18);
    hideButtonBox_->setFixedSize(22, 18);
    connect(hideButton, &QToolButton::clicked, this, &PermitTab::hidePanel);

    // The show bar replaces the pages while the panel is collapsed; hidePanel shows it.
    showPanelBar_ = new QWidget(inputPanel_);
    showPanelBar_->setObjectName(QStringLiteral("prest"));
    showPanelBar_->setFixedHeight(26);
    auto* showButton = new QPushButton(QStringLiteral("Показать панель"), showPanelBar_);
    showButton->setObjectName(QStringLiteral("sbrest"));
    showButton->setFixedSize(160, 22);
    connect(showButton, &QPushButton::clicked, this, &PermitTab::showPanel);
    showPanelBar_->hide();
    // resizeEvent splits the tab by the panel's current height, so the height must be set before
    // the first resize; the width is replaced there.
    inputPanel_->resize(100, kPanelHeight);

    // A new or opened permit is shown at once: setPermit emits no change, so the session stays
    // unmarked, and the render and preview bypass the pause.
    connect(&session_, &PermitSession::replaced, this, [this](const Permit& permit) {
        pages_->setPermit(permit);
        renderPermit();
        buildPreview();
    });

    // The timer starts on the first call, which returns 0; later calls give milliseconds since
    // then. Held through a shared_ptr, the timer can be started from the lambda even when clock_
    // is called from the const changing().
    clock_ = [started = std::make_shared<QElapsedTimer>()] {
        if (!started->isValid())
            started->start();
        return started->elapsed();
    };
    // Single-shot, so each schedule call restarts it instead of queueing another timeout.
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &PermitTab::afterPause);
    // Installed on the application, so wheel events of every widget reach eventFilter, which keeps
    // those of this tab's window.
    qApp->installEventFilter(this); // the wheel rules of the whole window
}

PermitTab::~PermitTab() = default;

// The four document buttons step 50 px from x = 2 (2, 52, 102, 152), so the journal button lands
// at 202.
void PermitTab::buildToolbar() {
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("ptools"));
    int x = 2;
    const std::tuple<const char*, const char*, const char*, QKeySequence, void (PermitTab::*)()> commands[] = {
        {"sbnew", "Новый наряд", "document-new", QKeySequence(Qt::CTRL | Qt::Key_N), &PermitTab::newPermit},
        {"sbopen", "Открыть наряд", "document-open", QKeySequence(Qt::CTRL | Qt::Key_O), &PermitTab::openPermit},
        {"sbsave", "Сохранить наряд", "document-save", QKeySequence(Qt::CTRL | Qt::Key_S), &PermitTab::savePermit},
        {"sbas", "Сохранить как", "document-save-as", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         &PermitTab::savePermitAs},
    };
    for (const auto& [name, hint, icon, keys, command] : commands) {
        // The keys a desktop user expects, named in the hint after the command.
        QToolButton* b =
            toolButton(toolbar_, name, hintWithKeys(QString::fromUtf8(hint), keys), QString::fromUtf8(icon));
        // On this page only: a hidden page's shortcut does not fire.
        new QShortcut(keys, this, this, command);
        b->move(x, 2);
        // Click and shortcut run the same member function.
        connect(b, &QToolButton::clicked, this, command);
        x += 50;
    }
    // With addingToJournal true the record the permit came from is not excluded, so a journal
    // record with the same number counts as a repeat.
    journalButton_ = toolButton(toolbar_, "sbreg", QStringLiteral("Добавить наряд в журнал"), QStringLiteral("list-add"));
    journalButton_->move(x, 2);
    connect(journalButton_, &QToolButton::clicked, this, [this] {
        if (confirmRemarks(true))
            emit addToJournal(permit());
    });

    // The blank manager and the export wait for the folders.
    blankButton_ = toolButton(toolbar_, "cbblank", QStringLiteral("Открыть менеджер бланков"),
                          QStringLiteral("x-office-document"), QSize(350, 37));
    blankButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Enabled by connectFolders, which supplies the folders it needs.
    blankButton_->setEnabled(false);
    connect(blankButton_, &QToolButton::clicked, this, &PermitTab::openBlankManager);
    const QKeySequence printKeys(Qt::CTRL | Qt::Key_P);
    printButton_ = toolButton(toolbar_, "sbprint",
                          hintWithKeys(QStringLiteral("Распечатать наряд"), printKeys),
                          QStringLiteral("document-print"));
    connect(printButton_, &QToolButton::clicked, this, &PermitTab::print);
    new QShortcut(printKeys, this, this, &PermitTab::print);
    pdfButton_ = toolButton(toolbar_, "sbpdf", hintWithKeys(QStringLiteral("Сохранить в PDF…"), kPdfKeys),
                            QStringLiteral("document-send"));
    connect(pdfButton_, &QToolButton::clicked, this, &PermitTab::saveAsPdf);
    new QShortcut(kPdfKeys, this, this, &PermitTab::saveAsPdf);
    wordButton_ = toolButton(toolbar_, "sbword", QStringLiteral("Выгрузить для печати в документ Word (.docx)"),
                         QStringLiteral("x-office-document"));
    wordButton_->setEnabled(false);
    connect(wordButton_, &QToolButton::clicked, this, &PermitTab::exportToWord);

    // What the blank does not show whole; a click takes the user to the first such field.
    unfitStatus_ = toolButton(toolbar_, "sbunfit", QString(), QStringLiteral("dialog-warning"), QSize());
    unfitStatus_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QPalette red = unfitStatus_->palette();
    red.setColor(QPalette::ButtonText, QColor(190, 0, 0));
    unfitStatus_->setPalette(red);
    unfitStatus_->hide();
    // Does nothing when no field is marked; otherwise opens a collapsed panel and goes to the
    // first marked field in field order.
    connect(unfitStatus_, &QToolButton::clicked, this, [this] {
        const QList<Field> marked = pages_->markedFields();
        if (marked.isEmpty())
            return;
        if (pages_->isHidden())
            showPanel();
        pages_->showField(marked.first());
    });

    // The count of the check's remarks, which opens their list; choosing one takes the user
    // to its field.
    remarksButton_ = toolButton(toolbar_, "sbremarks", QStringLiteral("Замечания проверки по правилам"),
                                QStringLiteral("dialog-error"), QSize());
    remarksButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QPalette dark = remarksButton_->palette();
    dark.setColor(QPalette::ButtonText, QColor(150, 0, 0));
    remarksButton_->setPalette(dark);
    remarksButton_->hide();
    // Each action carries its field as int data, so a choice maps straight back to goToField.
    remarksMenu_ = new QMenu(remarksButton_);
    remarksMenu_->setObjectName(QStringLiteral("mremarks"));
    connect(remarksButton_, &QToolButton::clicked, this, [this] {
        remarksMenu_->popup(remarksButton_->mapToGlobal(QPoint(0, remarksButton_->height())));
    });
    connect(remarksMenu_, &QMenu::triggered, this,
            [this](QAction* a) { goToField(Field(a->data().toInt())); });

    // Shares unfitStatus_'s geometry (see layoutToolbar) and is raised over it until the timer
    // hides it again.
    printStatus_ = new QLabel(toolbar_);
    printStatus_->setObjectName(QStringLiteral("lprintstatus"));
    printStatus_->setAutoFillBackground(true); // covers the overflow status while it shows
    printStatus_->hide();
    printStatusTimer_ = new QTimer(this);
    printStatusTimer_->setObjectName(QStringLiteral("printStatusTimer"));
    printStatusTimer_->setSingleShot(true);
    printStatusTimer_->setInterval(kPrintStatusMs);
    connect(printStatusTimer_, &QTimer::timeout, printStatus_, &QWidget::hide);
}

// Restarting the timer gives each new message its full kPrintStatusMs, even if one was already
// showing.
void PermitTab::showOutputStatus(const QString& text) {
    printStatus_->setText(text);
    printStatus_->setToolTip(text);
    printStatus_->show();
    printStatus_->raise();
    printStatusTimer_->start();
}

// The pages get every overflow as reported; the toolbar gets them merged. Entries merge when the
// titles match and both or neither lost lines, so a field losing lines in one template and
// characters in another shows twice. E.g. "X" with lostLines 1 and "X" with lostLines 3 become one
// "X" with 3.
void PermitTab::showOverflows() {
    const std::vector<Overflow>& overflows = renderer_.overflows();
    pages_->markOverflows(overflows);
    // Several templates may show the same fields (the manager in the dative, in the
    // nominative, as the issuer): the user hears of each field once, with its largest loss.
    std::vector<Overflow> byTitle;
    for (const Overflow& o : overflows) {
        const auto same = std::find_if(byTitle.begin(), byTitle.end(), [&](const Overflow& b) {
            return b.title() == o.title() && (b.lostLines > 0) == (o.lostLines > 0);
        });
        if (same == byTitle.end()) {
            byTitle.push_back(o);
            continue;
        }
        // The first entry keeps its other members; only the two counts take the larger value.
        same->lostLines = std::max(same->lostLines, o.lostLines);
        same->lostCharacters = std::max(same->lostCharacters, o.lostCharacters);
    }
    QStringList items;
    for (const Overflow& o : byTitle)
        items << o.title() + QStringLiteral(" (") + o.amount() + u')';
    // With nothing lost the status hides, though its text and tooltip are still reset.
    unfitStatus_->setVisible(!items.isEmpty());
    unfitText_ = QStringLiteral("Не поместилось: ") + items.join(QStringLiteral(", "));
    unfitStatus_->setToolTip(QStringLiteral("Не поместилось на бланке:\n") + items.join(u'\n'));
    elideOverflowStatus();
}

// New rules change the remarks at once against the fields on screen; no render is needed.
void PermitTab::setSafetyRules(const SafetyRules& rules) {
    check_ = SafetyCheck(rules);
    // The rules change the remarks, not the pages.
    remarks_ = checkPermit(false);
    showRemarks();
}

// numbers_ is built from the journal's table, so a new journal drops it until checkPermit makes it
// again.
void PermitTab::setJournal(const JournalSession* journal) {
    journal_ = journal;
    numbers_.reset();
    // Made again when next needed: the permit on screen is checked at its next change, so
    // a permit just added is not taken for one that repeats its own number.
    connect(journal, &JournalSession::viewChanged, this, [this] { numbers_.reset(); });
}

// The number lookup is cached in numbers_ and rebuilt only when the number text differs from
// numbersOf_ or the cache was reset. Without a journal the check gets nullptr and index -1.
std::vector<SafetyRemark> PermitTab::checkPermit(bool addingToJournal) {
    // While the session reports pristine there are no remarks to show or confirm.
    if (session_.pristine())
        return {};
    const Permit permit = pages_->permit();
    qsizetype self = -1;
    if (journal_) {
        const QString number = permit.text(Field::Number);
        if (!numbers_ || numbersOf_ != number) {
            numbers_.emplace(journal_->table(), number);
            numbersOf_ = number;
        }
        // The record the permit was opened from is the permit itself; a new record is not.
        if (!addingToJournal && !session_.journalRecordId().isEmpty())
            self = findRecord(journal_->table(), session_.journalRecordId());
    }
    return check_.check(permit, numbers_ ? &*numbers_ : nullptr, self);
}

// Rebuilds the menu from remarks_: each action is named after its field's def and holds the field
// as data. Ends with layoutToolbar because the button's width moves the overflow status.
void PermitTab::showRemarks() {
    remarksMenu_->clear();
    QStringList texts;
    for (const SafetyRemark& r : remarks_) {
        QAction* a = remarksMenu_->addAction(r.text);
        a->setObjectName(fieldDef(r.field).name);
        a->setData(int(r.field));
        texts << r.text;
    }
    remarksButton_->setText(QStringLiteral("Замечания: %1").arg(remarks_.size()));
    // Read whole without opening the list, as a screen reader reads the toolbar.
    const QString all = QStringLiteral("Замечания проверки по правилам:\n") + texts.join(u'\n');
    remarksButton_->setToolTip(all);
    remarksButton_->setAccessibleDescription(all);
    remarksButton_->setVisible(!remarks_.empty());
    layoutToolbar();
}

void PermitTab::goToField(Field field) {
    if (pages_->isHidden())
        showPanel();
    pages_->showField(field);
}

// Returns true when the caller may go on. An answer of Yes stores the list, so the exact same
// remarks are not asked about again; any difference, order included since vectors compare in
// order, asks again.
bool PermitTab::confirmRemarks(bool addingToJournal) {
    const std::vector<SafetyRemark> now = checkPermit(addingToJournal);
    if (now.empty() || now == accepted_)
        return true;
    constexpr qsizetype kShown = 12; // the box stays within the screen
    QStringList lines;
    for (const SafetyRemark& r : now) {
        // Past 12 bullets the rest become one count line: 15 remarks show 12 bullets and "… и ещё
        // 3".
        if (lines.size() == kShown) {
            lines << QStringLiteral("… и ещё %1").arg(qsizetype(now.size()) - kShown);
            break;
        }
        lines << QStringLiteral("• ") + r.text;
    }
    if (msgbox(this,
               QStringLiteral("Наряд не во всём отвечает правилам проверки:\r\n\r\n") + lines.join(QStringLiteral("\r\n")) +
                   QStringLiteral("\r\n\r\nПродолжить?"),
               QStringLiteral("Внимание!"), MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes) {
        accepted_ = now;
        return true;
    }
    // On No the user is taken to the first remark's field.
    goToField(now.front().field);
    return false;
}

// Elides from the full unfitText_, not the shown text, so a wider button shows more again. Room is
// the width less the icon and 16 px of padding, never below 0.
void PermitTab::elideOverflowStatus() {
    const int room = unfitStatus_->width() - unfitStatus_->iconSize().width() - 16;
    unfitStatus_->setText(unfitStatus_->fontMetrics().elidedText(unfitText_, Qt::ElideRight, std::max(room, 0)));
}

// Enables the folder-bound buttons and routes every picker's list and editor requests to the
// shared book list.
void PermitTab::connectFolders(const Folders* folders, BookStore* books, BookList* list,
                               BookEditor* editor) {
    folders_ = folders;
    wordButton_->setEnabled(true);
    blankButton_->setEnabled(true);
    pages_->setBookStore(books);
    for (Picker* p : pages_->pickers()) {
        connect(p, &Picker::listRequested, list, &BookList::toggleFor);
        connect(p, &Picker::editorRequested, list, &BookList::openEditor);
    }
    // Choosing from the list is a change even when the text stays the same.
    connect(list, &BookList::chosen, this, &PermitTab::fieldChanged);
    list->setEditor(editor);
    editor->setSettingsFolder(folders->optspath);
}

// Loads in place and shows the name; rendering is left to the caller.
void PermitTab::loadBlank(const QString& path, const QString& name) {
    blankButton_->setText(name);
    readblank(path, *blank_);
}

// The manager and its editor are made on first use, parented to the window; the manager's folder
// is reset only when the data path changed since.
void PermitTab::openBlankManager() {
    if (!folders_)
        return;
    if (!blankManager_) {
        blankManager_ = new BlankManager(window());
        // A blank applied, or the one in use deleted: the permit shows it at once.
        connect(blankManager_, &BlankManager::blankInUseChanged, this,
                [this](const QString& name, const QString& path) {
                    settings_.blank = name;
                    loadBlank(path, name);
                    renderPermit();
                    buildPreview();
                    emit settingsEdited();
                });
        // Renamed, the blank in use shows its new name in brackets; its content is the same.
        connect(blankManager_, &BlankManager::blankInUseRenamed, this, [this](const QString& name) {
            settings_.blank = name;
            blankButton_->setText(QStringLiteral("[ ") + name + QStringLiteral(" ]"));
            emit settingsEdited();
        });
        blankEditor_ = new BlankEditor(window());
        // A save of the blank in use shows in the permit at once; of another blank, not.
        connect(blankEditor_, &BlankEditor::saved, this, [this](const QString& saved) {
            // Only a save to the path of the blank named in the settings re-renders.
            if (!folders_ || saved != blankpath(folders_->datapath, settings_.blank))
                return;
            loadBlank(saved, settings_.blank);
            renderPermit();
            buildPreview();
        });
        blankManager_->setEditor(blankEditor_);
    }
    if (blankManager_->folder().datapath() != folders_->datapath)
        blankManager_->setFolder(folders_->datapath, settings_.blank);
    blankManager_->exec();
}

// True when there is no open editor or it agreed to close; false when the editor refused its close
// event.
bool PermitTab::closeBlankEditor() { return !blankEditor_ || !blankEditor_->isVisible() || blankEditor_->close(); }

void PermitTab::showSettings() {
    pages_->setBanner(settings_.fill.banner);
    preview_->setMode(settings_.mode);
}

Permit PermitTab::permit() const { return pages_->permit(); }

// True within kDebounceMs of the last field change; false before any change.
bool PermitTab::changing() const { return lastChange_ && clock_() - *lastChange_ < kDebounceMs; }

void PermitTab::closePopups() { pages_->hintPopup()->hide(); }

// --- layout -------------------------------------------------------------------------

void PermitTab::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    const int panel = inputPanel_->height();
    toolbar_->setGeometry(0, 0, w, kToolsHeight);
    inputPanel_->setGeometry(0, h - panel, w, panel);
    preview_->setGeometry(0, kToolsHeight, w, std::max(0, h - kToolsHeight - panel));
    pages_->setGeometry(-2, 0, inputPanel_->width() + 2, kPanelHeight);
    hideButtonBox_->move(inputPanel_->width() - hideButtonBox_->width() - 3, 2);
    showPanelBar_->setGeometry(2, inputPanel_->height() - showPanelBar_->height() - 2, inputPanel_->width() - 16,
                        showPanelBar_->height());
    auto* showButton = showPanelBar_->findChild<QPushButton*>(QStringLiteral("sbrest"));
    showButton->move((showPanelBar_->width() - showButton->width()) / 2, (showPanelBar_->height() - showButton->height()) / 2);
    hideButtonBox_->raise();
    // Each layout pass puts the keyboard focus into the Organisation picker's text box.
    if (auto* first = pages_->findChild<Picker*>(fieldDef(Field::Organisation).name))
        first->textBox()->setFocus();
    layoutToolbar();
    pages_->layoutFields(inputPanel_->width());
    // The preview is rescaled now and rebuilt after the pause.
    preview_->scaleview(false);
    previewPending_ = true;
    schedule();
}

// The output buttons are placed right to left from the edge. The blank button is centred in the
// gap between the journal button and those buttons, 20 px to the left: with regRight 250, right
// buttons 150 and a 350 px blank button on a 1200 px toolbar it lands at 250 + 225 − 20 = 455.
void PermitTab::layoutToolbar() {
    const int tw = toolbar_->width();
    wordButton_->move(tw - wordButton_->width() - 2, 2);
    printButton_->move(wordButton_->x() - printButton_->width() - 2, 2);
    pdfButton_->move(printButton_->x() - pdfButton_->width() - 2, 2);
    const int regRight = journalButton_->x() + journalButton_->width();
    const int rightButtons = wordButton_->width() + printButton_->width() + pdfButton_->width();
    blankButton_->move(regRight + (tw - (regRight + rightButtons + blankButton_->width())) / 2 - 20, 2);
    int statusLeft = blankButton_->x() + blankButton_->width() + 8;
    if (remarksButton_->isVisibleTo(toolbar_)) {
        // The remarks button takes its preferred width, but no more than the room left before the
        // PDF button.
        const int w = std::min(remarksButton_->sizeHint().width(), std::max(0, pdfButton_->x() - 8 - statusLeft));
        remarksButton_->setGeometry(statusLeft, 2, w, 37);
        statusLeft += w + 4;
    }
    unfitStatus_->setGeometry(statusLeft, 2, std::max(0, pdfButton_->x() - 8 - statusLeft), 37);
    // The print status covers exactly the overflow status it temporarily hides.
    printStatus_->setGeometry(unfitStatus_->geometry());
    elideOverflowStatus();
}

// The pages are disabled as well as hidden so their fields cannot take keyboard input while
// collapsed.
void PermitTab::hidePanel() {
    hideButtonBox_->hide();
    pages_->hide();
    pages_->setEnabled(false);
    inputPanel_->setFixedHeight(kHiddenPanelHeight);
    showPanelBar_->show();
    resizeEvent(nullptr); // lays the preview out again
}

void PermitTab::showPanel() {
    pages_->setEnabled(true);
    pages_->show();
    showPanelBar_->hide();
    inputPanel_->setFixedHeight(kPanelHeight);
    hideButtonBox_->show();
    resizeEvent(nullptr);
}

// Only wheel events of widgets in this tab's window are handled; the rest pass on.
bool PermitTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window())
        return wheel(static_cast<QWheelEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// The wheel anywhere in the window: with Ctrl it walks the view modes; over the preview it
// scrolls the preview, over the measures page the measures.
bool PermitTab::wheel(QWheelEvent* event) {
    // A purely horizontal wheel (zero vertical delta) is left to the widget.
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return false;
    const bool down = delta < 0;
    if (event->modifiers() & Qt::ControlModifier) {
        // A mode not in kLadder gives at = 4: down is then out of range, up chooses kWhole.
        const int at = int(std::find(std::begin(kLadder), std::end(kLadder), preview_->mode()) -
                           std::begin(kLadder));
        // Down walks toward kWhole: kAsIs down gives kTwoSides.
        const int next = at + (down ? 1 : -1);
        if (next < 0 || next >= int(std::size(kLadder)))
            return false; // at either end nothing happens and the wheel goes on
        preview_->chooseMode(kLadder[next]);
        return true;
    }
    const QPoint global = event->globalPosition().toPoint();
    bool consumed = false;
    QScrollArea* area = preview_->scrollBox();
    // A 1 px inset keeps the border out. Each notch moves 50 px whatever its size.
    if (area->isVisible() && area->rect().adjusted(1, 1, -1, -1).contains(area->mapFromGlobal(global))) {
        preview_->setScrollPosition(preview_->scrollPosition() + (down ? 50 : -50));
        consumed = true;
    }
    QWidget* measures = pages_->findChild<QWidget*>(QStringLiteral("psh3"));
    // The measures page is index 2; it scrolls 16 px per notch. Both checks run, and a consumed
    // event is swallowed so the widget under the cursor does not scroll it again.
    if (pages_->isVisible() && pages_->currentIndex() == 2 && measures &&
        measures->rect().adjusted(1, 1, -1, -1).contains(measures->mapFromGlobal(global))) {
        pages_->scrollMeasures(pages_->scroller()->value() + (down ? 16 : -16));
        consumed = true;
    }
    return consumed;
}

// --- rendering ----------------------------------------------------------------------

void PermitTab::fieldChanged() {
    session_.markChanged();
    lastChange_ = clock_();
    renderPending_ = true;
    schedule();
}

// No change time is stamped, so the render waits only for what remains of a running pause, or 0 ms
// with no change seen.
void PermitTab::requestRender() {
    renderPending_ = true;
    schedule();
}

// Delay is what is left of the pause: were kDebounceMs 300 and the last change 120 ms ago, the
// timer would wait 180 ms; clamped to 0..kDebounceMs.
void PermitTab::schedule() {
    const qint64 since = lastChange_ ? clock_() - *lastChange_ : kDebounceMs;
    pause_.start(int(std::clamp<qint64>(kDebounceMs - since, 0, kDebounceMs)));
}

// A change arriving during the pause re-arms it. renderPermit sets previewPending_, so a render is
// always followed by a preview rebuild here.
void PermitTab::afterPause() {
    if (changing()) {
        schedule();
        return;
    }
    if (renderPending_) {
        renderPending_ = false;
        renderPermit();
    }
    if (previewPending_)
        buildPreview();
    emit settled();
}

void PermitTab::renderPermit() {
    renderer_.renderPermit(*blank_, pages_->permit(), settings_.fill, session_.pristine());
    // Changed rows pile up in unshown_ across renders until buildPreview hands them to the preview
    // and clears them.
    unshown_.add(renderer_.changedRows());
    showOverflows();
    remarks_ = checkPermit(false);
    showRemarks();
    // Only flagged; the caller builds the preview or afterPause does.
    previewPending_ = true;
    emit rendered();
}

void PermitTab::buildPreview() {
    previewPending_ = false;
    preview_->buildPreview(renderer_.frontPage(), renderer_.backPage(), renderer_.workingCopy(),
                           renderer_.elementRows(), unshown_);
    unshown_.clear();
}

// The new mode is stored, shown and saved, and the preview is rescaled and rebuilt after the
// pause.
void PermitTab::setViewMode(int mode) {
    settings_.mode = mode;
    preview_->setMode(mode);
    emit settingsEdited();
    preview_->scaleview(true);
    previewPending_ = true;
    schedule();
}

PermitSource PermitTab::printSource() const {
    // The blank goes by pointer; the permit is read from the pages at this moment.
    return PermitSource{blank_.get(), pages_->permit(), settings_.fill, session_.pristine(), session_.docname()};
}

void PermitTab::print() {
    if (confirmRemarks())
        print_->openDialog(printSource());
}

// A remembered folder wins; without one, the base folder when folders are connected, else an empty
// string.
QString PermitTab::dialogFolder() const {
    if (!settings_.startdir.isEmpty() || !folders_)
        return settings_.startdir;
    return folders_->base;
}

// An already saved permit keeps its file's name; otherwise the number names it, e.g. "12/3"
// becomes "Наряд 12-3"; with no number, the session's document name.
QString PermitTab::offeredName() const {
    if (!session_.docpath().isEmpty())
        return QFileInfo(session_.docpath()).completeBaseName();
    QString number = pages_->permit().text(Field::Number).simplified();
    if (number.isEmpty())
        return session_.docname();
    // A number such as "12/3" names one file, not a folder.
    for (QChar& c : number)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'-';
    return QStringLiteral("Наряд ") + number;
}

void PermitTab::saveAsPdf() {
    if (!confirmRemarks())
        return;
    const QString path = savePermitPdfAs(this, printSource(), dialogFolder(), offeredName());
    if (!path.isEmpty())
        showOutputStatus(QStringLiteral("Сохранено в PDF: ") + QDir::toNativeSeparators(path));
}

// folders_ is read without a check; the button is enabled only by connectFolders. processEvents
// lets the wait cursor show, and a pending render runs first.
void PermitTab::exportToWord() {
    if (!confirmRemarks())
        return;
    ExportOutcome outcome;
    {
        WaitCursor wait;
        QApplication::processEvents();
        if (renderPending_) { // the document shows what the preview is about to show
            renderPending_ = false;
            renderPermit();
        }
        outcome = exportPermitToWord(renderer_.workingCopy(), folders_->optspath,
                                     QDateTime::currentDateTime(), opener_);
    }
    showExportOutcome(this, ExportKind::wordDocument, outcome);
}

// --- the permit document -------------------------------------------------------------

bool PermitTab::askSave() {
    if (!session_.modified())
        return true;
    switch (msgbox(this, QStringLiteral("В текущем наряде были сделаны изменения.   \r\nХотите их сохранить?"),
                   QStringLiteral("Наряд"), MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case MsgAnswer::Yes:
        savePermit();
        return true;
    case MsgAnswer::No:
        session_.discardChanges();
        return true;
    default:
        return false;
    }
}

void PermitTab::newPermit() {
    if (askSave())
        session_.newPermit();
}

void PermitTab::openPermit() {
    if (!askSave())
        return;
    const QString path = openFileDialog(this, QStringLiteral(" Открыть наряд"), dialogFolder(),
                                        kPermitFilter);
    if (path.isEmpty())
        return;
    // The chosen file's folder becomes the dialogs' start folder.
    settings_.startdir = QDir::cleanPath(QFileInfo(path).absolutePath());
    emit settingsEdited();
    openFile(path);
}

// An existing path is written over; a new or vanished file goes through the save dialog.
void PermitTab::savePermit() {
    if (!session_.docpath().isEmpty() && QFileInfo(session_.docpath()).isFile())
        writeFile(session_.docpath());
    else
        savePermitAs();
}

void PermitTab::savePermitAs() {
    const QString path = saveFileDialog(this, QStringLiteral(" Сохранить наряд"), dialogFolder(),
                                        kSaveFilter, QStringLiteral("zvqp"),
                                        offeredName() + QStringLiteral(".zvqp"));
    if (path.isEmpty())
        return;
    settings_.startdir = QDir::cleanPath(QFileInfo(path).absolutePath());
    emit settingsEdited();
    writeFile(path);
}

void PermitTab::writeFile(const QString& path) {
    if (const SaveResult saved = session_.save(path, pages_->permit()); !saved)
        msgbox(this,
               QStringLiteral("Не удалось сохранить наряд:\r\n") + path + QStringLiteral("\r\n") + saved.reason(),
               QStringLiteral("Ошибка"), MsgIcon::Error);
}

void PermitTab::openFile(const QString& path) {
    WaitCursor wait;
    if (session_.open(path) != PermitFileError::None) {
        // The busy cursor is dropped before the error box so the user gets a normal pointer.
        wait.release();
        msgbox(this, QStringLiteral("Не удалось открыть наряд:\r\n") + path,
               QStringLiteral("Ошибка"), MsgIcon::Error);
    }
}

void PermitTab::openDropped(const QList<QUrl>& files) {
    if (files.isEmpty())
        return;
    // Only the first dropped URL counts; a non-local one gives an empty path and is ignored.
    const QString path = files.first().toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !isPermitPath(path))
        return;
    if (askSave())
        openFile(path);
}

} // namespace zvq
