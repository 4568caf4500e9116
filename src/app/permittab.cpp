// The main window's permit tab: toolbar, preview, input pages, their layout, the
// debounced rendering, the document commands, dropped files and closing.
#include "widgets/dialogs.h"
#include "app/mainwindow.h"
#include "widgets/grip.h"
#include "widgets/toolbutton.h"
#include "widgets/waitcursor.h"
#include "widgets/msgbox.h"
#include "journal/ui/journaltab.h"
#include "permit/permitfile.h"
#include "permit/ui/permitpages.h"
#include "refbooks/ui/editform.h"
#include "refbooks/ui/listform.h"
#include "refbooks/ui/picker.h"
#include "render/ui/preview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zvq {
namespace {

// Heights in pixels: the toolbar strip at the top, the input panel when shown, and the panel when
// collapsed to its restore bar.
constexpr int kToolsHeight = 41;
constexpr int kPanelHeight = 375;
constexpr int kHiddenPanelHeight = 30;

// Opening accepts both extensions, while saving offers only .zvqp, which nnsaveasClick also passes
// as the default suffix.
const QString kPermitFilter = QStringLiteral("Наряды (*.zvqp *.zvqo)");
const QString kSaveFilter = QStringLiteral("Наряды (*.zvqp)");

// The order the Ctrl + wheel ladder walks the view modes in.
constexpr int kLadder[] = {kByWidth, kAsIs, kTwoSides, kWhole};

} // namespace

// Joins all arguments with spaces, so a path the shell split at its spaces comes back whole. When
// it holds a quote, the first and last characters are dropped as enclosing quotes: "C:\a b.zvqp"
// becomes C:\a b.zvqp. An empty path, one that is not an existing file, or one isPermitPath
// rejects gives an empty string.
QString commandLinePermit(const QStringList& arguments) {
    QString path = arguments.join(u' ').trimmed();
    if (path.contains(u'"'))
        path = path.mid(1).chopped(1);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !isPermitPath(path))
        return {};
    return path;
}

Tnform::~Tnform() = default;

// Builds the toolbar, preview and bottom panel inside tsnar_; positions come from FormResize,
// which the filter on bigpan_ runs on each of its resizes.
void Tnform::buildPermitTab() {
    bigpan_ = new QWidget(tsnar_);
    bigpan_->setObjectName(QStringLiteral("bigpan"));
    bigpan_->installEventFilter(this);
    auto* fill = new QVBoxLayout(tsnar_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(bigpan_);

    ptools_ = new QWidget(bigpan_);
    ptools_->setObjectName(QStringLiteral("ptools"));
    int x = 2;
    // Each entry holds the object name, tooltip, theme icon and handler. The buttons sit 50 px
    // apart from x = 2, so after the four, sbreg_ lands at x = 202.
    const std::tuple<const char*, const char*, const char*, void (Tnform::*)()> commands[] = {
        {"sbnew", "Новый наряд", "document-new", &Tnform::sbnewClick},
        {"sbopen", "Открыть наряд", "document-open", &Tnform::nnopenclick},
        {"sbsave", "Сохранить наряд", "document-save", &Tnform::nnsaveClick},
        {"sbas", "Сохранить как", "document-save-as", &Tnform::nnsaveasClick},
    };
    for (const auto& [name, hint, icon, slot] : commands) {
        QToolButton* b = toolButton(ptools_, name, QString::fromUtf8(hint), QString::fromUtf8(icon));
        b->move(x, 2);
        connect(b, &QToolButton::clicked, this, slot);
        x += 50;
    }
    // The blank manager and the output arrive later: shown, but disabled.
    sbreg_ = toolButton(ptools_, "sbreg", QStringLiteral("Добавить наряд в журнал"),
                        QStringLiteral("list-add"));
    sbreg_->move(x, 2);
    cbblank_ = new QToolButton(ptools_);
    cbblank_->setObjectName(QStringLiteral("cbblank"));
    cbblank_->setAutoRaise(true);
    cbblank_->setFixedSize(350, 37);
    cbblank_->setToolTip(QStringLiteral("Открыть менеджер бланков"));
    cbblank_->setIcon(QIcon::fromTheme(QStringLiteral("x-office-document")));
    cbblank_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cbblank_->setEnabled(false);
    sbprint_ = toolButton(ptools_, "sbprint", QStringLiteral("Распечатать наряд"),
                          QStringLiteral("document-print"));
    sbprint_->setEnabled(false);
    sbword_ = toolButton(ptools_, "sbword", QStringLiteral("Выгрузить для печати в Microsoft Word"),
                         QStringLiteral("x-office-document"));
    sbword_->setEnabled(false);

    preview_ = new PermitPreview(bigpan_);
    connect(preview_, &PermitPreview::modeChosen, this, &Tnform::setViewMode);

    btpan_ = new QWidget(bigpan_);
    btpan_->setObjectName(QStringLiteral("btpan"));
    pc_ = new PermitPages(btpan_);
    // Each change on the pages goes through gotorender, which marks the session changed and
    // restarts the debounce.
    connect(pc_, &PermitPages::changed, this, &Tnform::gotorender);
    connect(pc_, &PermitPages::bannerChanged, this, &Tnform::gosaveini);
    // A replacing permit goes into the pages and is rendered and previewed at once, bypassing the
    // debounce of schedule.
    connect(&session_, &PermitSession::replaced, this, [this](const Permit& permit) {
        pc_->setPermit(permit);
        dorender();
        buildPreview();
    });
    connect(&session_, &PermitSession::documentChanged, this, &Tnform::showTitle);

    pswitch_ = new QWidget(btpan_);
    pswitch_->setObjectName(QStringLiteral("pswitch"));
    auto* sbswitch = new QToolButton(pswitch_);
    sbswitch->setObjectName(QStringLiteral("sbswitch"));
    sbswitch->setAutoRaise(true);
    sbswitch->setArrowType(Qt::DownArrow);
    sbswitch->setToolTip(QStringLiteral("Скрыть панель"));
    sbswitch->setFixedSize(22, 18);
    pswitch_->setFixedSize(22, 18);
    connect(sbswitch, &QToolButton::clicked, this, &Tnform::sbswitchClick);

    prest_ = new QWidget(btpan_);
    prest_->setObjectName(QStringLiteral("prest"));
    prest_->setFixedHeight(26);
    auto* sbrest = new QPushButton(QStringLiteral("Показать панель"), prest_);
    sbrest->setObjectName(QStringLiteral("sbrest"));
    sbrest->setFixedSize(160, 22);
    connect(sbrest, &QPushButton::clicked, this, &Tnform::sbrestClick);
    prest_->hide();
    // FormResize keeps whatever height btpan_ has, so this height decides the first layout.
    btpan_->resize(100, kPanelHeight);
    // Installed on the whole application, so eventFilter sees the wheel events of every widget and
    // keeps those whose window is this one.
    qApp->installEventFilter(this); // the wheel rules of the whole window
}

void Tnform::buildJournalTab() {
    journal_ = new JournalTab(tslog_);
    auto* fill = new QVBoxLayout(tslog_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(journal_);
    // Three callbacks: ask to save, the permit as the pages hold it, and whether the last change
    // came under kDebounceMs ago, that is, while a render may still be pending.
    journal_->setHost({[this] { return asksave(); }, [this] { return pc_->permit(); },
                       [this] {
                           return lastChangeTime_.isValid() &&
                                  lastChangeTime_.elapsed() < kDebounceMs;
                       }});
    connect(sbreg_, &QToolButton::clicked, this, [this] { journal_->addPermit(pc_->permit()); });
    connect(journal_, &JournalTab::showRequested, this, [this] { bigpc_->setCurrentWidget(tslog_); });
    connect(journal_, &JournalTab::openPermit, this, &Tnform::openFromJournal);
}

void Tnform::openFromJournal(const Permit& permit) {
    session_.takeFromJournal(permit);
    bigpc_->setCurrentWidget(tsnar_);
}

void Tnform::wireFields() {
    // Each picker gets the folders and sends its expand and show-list requests to the shared
    // listform_.
    for (tmycombo* p : pc_->pickers()) {
        p->setFolders(&folders_);
        connect(p, &tmycombo::OnExpand, listform_, &ListForm::expand);
        connect(p, &tmycombo::OnShowList, listform_, &ListForm::showlist);
    }
    // Choosing from the list is a change even when the text stays the same.
    connect(listform_, &ListForm::chosen, this, &Tnform::gotorender);
    listform_->setFolders(&folders_);
    listform_->setEditor(editForm_);
    editForm_->setFolders(&folders_);
}

// --- layout -------------------------------------------------------------------------

void Tnform::resizeEvent(QResizeEvent*) {
    bigpc_->setGeometry(rect());
    grip_->place();
}

// Resizes of bigpan_ and tsopts_ lay the form out again but still pass on. Wheel events over this
// window's widgets are eaten only when FormMouseWheel says so.
bool Tnform::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == bigpan_ || watched == tsopts_)) {
        FormResize();
        return false;
    }
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return FormMouseWheel(static_cast<QWheelEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// btpan_ is pinned to the bottom at its current height and the preview gets what is left, never
// below zero. With h = 700 and the full panel, the preview gets 700 - 41 - 375 = 284 px.
void Tnform::FormResize() {
    const int w = bigpan_->width(), h = bigpan_->height();
    const int panel = btpan_->height();
    ptools_->setGeometry(0, 0, w, kToolsHeight);
    btpan_->setGeometry(0, h - panel, w, panel);
    preview_->setGeometry(0, kToolsHeight, w, std::max(0, h - kToolsHeight - panel));
    // The pages start at x = -2 and are 2 px wider than btpan_, so their right edge meets
    // btpan_'s.
    pc_->setGeometry(-2, 0, btpan_->width() + 2, kPanelHeight);
    pswitch_->move(btpan_->width() - pswitch_->width() - 3, 2);
    prest_->setGeometry(2, btpan_->height() - prest_->height() - 2, btpan_->width() - 16,
                        prest_->height());
    auto* sbrest = prest_->findChild<QPushButton*>(QStringLiteral("sbrest"));
    sbrest->move((prest_->width() - sbrest->width()) / 2, (prest_->height() - sbrest->height()) / 2);
    // Raised so the hide switch stays above the pages, which cover the full width of btpan_.
    pswitch_->raise();
    if (auto* first = pc_->findChild<tmycombo*>(QStringLiteral("cbmain03")))
        first->textBox()->setFocus();
    layoutpanels();
    // The preview is rescaled now, but its rebuild is queued through the debounce.
    preview_->scaleview(false);
    previewPending_ = true;
    schedule();
}

// layoutBusy_ is held for the whole pass. The print and Word buttons are right-aligned, and
// cbblank_ is centred in the free space between sbreg_ and them, then moved 20 px left.
void Tnform::layoutpanels() {
    layoutBusy_ = true;
    const int tw = ptools_->width();
    sbword_->move(tw - sbword_->width() - 2, 2);
    sbprint_->move(sbword_->x() - sbprint_->width() - 2, 2);
    const int regRight = sbreg_->x() + sbreg_->width();
    cbblank_->move(regRight +
                       (tw - (regRight + sbword_->width() + sbprint_->width() + cbblank_->width())) / 2 -
                       20,
                   2);

    // Both group boxes take the options tab's width less 32 px, and gb2_ gets the height left
    // below gb1_ less 48 px. The path edit stretches to 4 px before the search button, which sits
    // 4 px left of sb5.
    const int w = tsopts_->width() - 32;
    gb1_->resize(w, gb1_->height());
    gb2_->resize(w, tsopts_->height() - gb1_->height() - 48);
    const int right = w - 16;
    auto* sb5 = gb1_->findChild<QToolButton*>(QStringLiteral("sb5"));
    auto* search = gb1_->findChild<QToolButton*>(QStringLiteral("sbsearchblank"));
    sb5->move(right - sb5->width(), 30);
    search->move(sb5->x() - search->width() - 4, 30);
    edatapath_->resize(search->x() - 4 - edatapath_->x(), edatapath_->height());

    pc_->layoutFields(btpan_->width());
    layoutBusy_ = false;
}

// Disables the pages as well as hiding them and shrinks btpan_ to kHiddenPanelHeight; FormResize
// then hands the freed height to the preview.
void Tnform::sbswitchClick() {
    pswitch_->hide();
    pc_->hide();
    pc_->setEnabled(false);
    btpan_->setFixedHeight(kHiddenPanelHeight);
    prest_->show();
    FormResize(); // lays the preview out again
}

void Tnform::sbrestClick() {
    pc_->setEnabled(true);
    pc_->show();
    prest_->hide();
    btpan_->setFixedHeight(kPanelHeight);
    pswitch_->show();
    FormResize();
}

bool Tnform::FormMouseWheel(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return false;
    const bool down = delta < 0;
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl + wheel down moves one step along kLadder and up moves one step back. A mode
        // missing from the ladder gives at = 4, one past the end, so only wheel up moves it, to
        // kWhole.
        const int at = int(std::find(std::begin(kLadder), std::end(kLadder), preview_->mode()) -
                           std::begin(kLadder));
        const int next = at + (down ? 1 : -1);
        if (next < 0 || next >= int(std::size(kLadder)))
            return false; // at either end nothing happens and the wheel goes on
        preview_->chooseMode(kLadder[next]);
        return true;
    }
    // Without Ctrl, the wheel scrolls the preview by 50 over its scroll box and the measures by 16
    // over psh3 on page index 2. Each box is shrunk by 1 px per side, so borders do not count. The
    // event is eaten only if something scrolled.
    const QPoint global = event->globalPosition().toPoint();
    bool consumed = false;
    QScrollArea* sb = preview_->scrollBox();
    if (sb->isVisible() && sb->rect().adjusted(1, 1, -1, -1).contains(sb->mapFromGlobal(global))) {
        preview_->setScrollPosition(preview_->scrollPosition() + (down ? 50 : -50));
        consumed = true;
    }
    QWidget* psh3 = pc_->findChild<QWidget*>(QStringLiteral("psh3"));
    if (pc_->isVisible() && pc_->currentIndex() == 2 && psh3 &&
        psh3->rect().adjusted(1, 1, -1, -1).contains(psh3->mapFromGlobal(global))) {
        pc_->scrollMeasures(pc_->scroller()->value() + (down ? 16 : -16));
        consumed = true;
    }
    return consumed;
}

// --- rendering ----------------------------------------------------------------------

void Tnform::gotorender() {
    session_.markChanged();
    lastChangeTime_.restart();
    renderPending_ = true;
    schedule();
}

// Runs the pending render or preview rebuild once 0.216 s have passed since the last change,
// however fast the changes come.
void Tnform::schedule() {
    // Waits what remains of kDebounceMs since the last change, and nothing if there never was one;
    // a change 100 ms ago leaves kDebounceMs - 100.
    const qint64 since = lastChangeTime_.isValid() ? lastChangeTime_.elapsed() : kDebounceMs;
    idle_.start(int(std::max<qint64>(0, kDebounceMs - since)));
}

// A change that arrived while waiting only reschedules. A pending render clears both flags and
// rebuilds the preview itself, so the second branch then does nothing. The journal's idle search
// runs on every pass that gets past the wait.
void Tnform::idleidle() {
    if (lastChangeTime_.isValid() && lastChangeTime_.elapsed() < kDebounceMs) {
        schedule();
        return;
    }
    if (renderPending_) {
        renderPending_ = false;
        previewPending_ = false;
        dorender();
        buildPreview();
    }
    if (previewPending_) {
        previewPending_ = false;
        buildPreview();
    }
    journal_->idleSearch();
}

// Uses the settings' fill options with the pages' banner and the session's pristine state. It then
// marks the preview stale, leaving the rebuild to the caller or the next idle pass.
void Tnform::dorender() {
    FillOptions fill = settings_.fill;
    fill.banner = pc_->banner();
    renderer_.dorender(*blank_, pc_->permit(), fill, session_.pristine());
    previewPending_ = true;
    emit rendered();
}

void Tnform::buildPreview() {
    previewPending_ = false;
    preview_->buildPreview(renderer_.frontPage(), renderer_.backPage());
}

// The mode is stored in the settings and saved at once, while the preview rebuild waits for the
// debounce.
void Tnform::setViewMode(int mode) {
    settings_.mode = mode;
    preview_->setMode(mode);
    saveini();
    preview_->scaleview(true);
    previewPending_ = true;
    schedule();
}

// --- the permit document -------------------------------------------------------------

void Tnform::showTitle() {
    setWindowTitle(session_.title());
}

// True when the caller may go on: nothing changed, the user chose Yes, or the changes were
// dropped. Cancel or closing the box gives false. Yes may lead to the save-as dialog through
// nnsaveClick.
bool Tnform::asksave() {
    if (!session_.modified())
        return true;
    switch (msgbox(this, QStringLiteral("В текущем наряде были сделаны изменения.   \r\nХотите их сохранить?"),
                   QStringLiteral("Наряд"), MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case MsgAnswer::Yes:
        nnsaveClick();
        return true;
    case MsgAnswer::No:
        session_.discardChanges();
        return true;
    default:
        return false;
    }
}

void Tnform::sbnewClick() {
    if (!asksave())
        return;
    session_.newPermit();
}

void Tnform::nnopenclick() {
    if (!asksave())
        return;
    const QString path = openFileDialog(this, QStringLiteral(" Открыть наряд"), settings_.startdir,
                                        kPermitFilter);
    if (path.isEmpty())
        return;
    // The chosen file's folder becomes the starting folder of later dialogs and is saved before
    // the permit loads.
    settings_.startdir = QDir::cleanPath(QFileInfo(path).absolutePath());
    saveini();
    loadpermit(path);
}

// Saves in place only while the document has a path that still names a file; otherwise asks for a
// new one.
void Tnform::nnsaveClick() {
    if (!session_.docpath().isEmpty() && QFileInfo(session_.docpath()).isFile())
        savepermit(session_.docpath());
    else
        nnsaveasClick();
}

void Tnform::nnsaveasClick() {
    const QString path = saveFileDialog(this, QStringLiteral(" Сохранить наряд"), settings_.startdir,
                                        kSaveFilter, QStringLiteral("zvqp"));
    if (path.isEmpty())
        return;
    settings_.startdir = QDir::cleanPath(QFileInfo(path).absolutePath());
    saveini();
    savepermit(path);
}

void Tnform::savepermit(const QString& path) {
    if (!session_.save(path, pc_->permit()))
        msgbox(this, QStringLiteral("Не удалось сохранить наряд:\r\n") + path + QStringLiteral("   "),
               QStringLiteral("Ошибка"), MsgIcon::Error);
}

// The wait cursor is released before the error box is shown; on success the permit tab is brought
// to the front.
void Tnform::loadpermit(const QString& path) {
    WaitCursor wait;
    if (session_.open(path) != PermitFileError::None) {
        wait.release();
        msgbox(this, QStringLiteral("Не удалось открыть наряд:\r\n") + path + QStringLiteral("   "),
               QStringLiteral("Ошибка"), MsgIcon::Error);
        return;
    }
    bigpc_->setCurrentWidget(tsnar_);
}

// Activating the window (a click into it) closes the hint popup; the drop-down list
// follows the same rule on its own, sparing the click on the button that opened it.
void Tnform::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        pc_->hintPopup()->hide();
    QWidget::changeEvent(event);
}

// --- dropped files and closing ---------------------------------------------------------

void Tnform::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Tnform::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    dropfile(event->mimeData()->urls());
}

// Only the first dropped URL counts, and only when it is an existing local file that isPermitPath
// accepts; the current permit may be saved first.
void Tnform::dropfile(const QList<QUrl>& files) {
    if (files.isEmpty())
        return;
    const QString path = files.first().toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !isPermitPath(path))
        return;
    if (asksave())
        loadpermit(path);
}

// The settings are saved before the question, so they are written even when the close is then
// refused.
void Tnform::closeEvent(QCloseEvent* event) {
    saveini();
    if (!asksave()) {
        event->ignore();
        return;
    }
    listform_->hide();
    pc_->hintPopup()->hide();
    event->accept();
}

} // namespace zvq
