#include "gui/permit/permittab.h"

#include "core/blanks/blankfile.h"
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
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QWheelEvent>

namespace zvq {
namespace {

constexpr int kToolsHeight = 41;
constexpr int kPanelHeight = 375;
constexpr int kHiddenPanelHeight = 30;

const QString kPermitFilter = QStringLiteral("Наряды (*.zvqp *.zvqo)");
const QString kSaveFilter = QStringLiteral("Наряды (*.zvqp)");

// The order the Ctrl + wheel ladder walks the view modes in.
constexpr int kLadder[] = {kByWidth, kAsIs, kTwoSides, kWhole};

} // namespace

QString commandLinePermit(const QStringList& arguments) {
    QString path = arguments.join(u' ').trimmed();
    if (path.contains(u'"'))
        path = path.mid(1).chopped(1);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !isPermitPath(path))
        return {};
    return path;
}

PermitTab::PermitTab(PermitSession& session, Settings& settings, QWidget* parent)
    : QWidget(parent), session_(session), settings_(settings), blank_(std::make_unique<RenderTable>()) {
    setObjectName(QStringLiteral("tsnar"));
    buildToolbar();

    preview_ = new PermitPreview(this);
    connect(preview_, &PermitPreview::modeChosen, this, &PermitTab::setViewMode);
    preview_->menu()->addSeparator();
    QAction* pdf = preview_->menu()->addAction(QStringLiteral("Сохранить в PDF…"), this, &PermitTab::saveAsPdf);
    pdf->setObjectName(QStringLiteral("npdf"));
    print_ = new PrintController(this);

    btpan_ = new QWidget(this);
    btpan_->setObjectName(QStringLiteral("btpan"));
    pages_ = new PermitPages(btpan_);
    connect(pages_, &PermitPages::changed, this, &PermitTab::fieldChanged);
    connect(pages_, &PermitPages::bannerChanged, this, [this] {
        settings_.fill.banner = pages_->banner();
        emit settingsEdited();
        requestRender();
    });

    pswitch_ = new QWidget(btpan_);
    pswitch_->setObjectName(QStringLiteral("pswitch"));
    auto* sbswitch = new QToolButton(pswitch_);
    sbswitch->setObjectName(QStringLiteral("sbswitch"));
    sbswitch->setAutoRaise(true);
    sbswitch->setArrowType(Qt::DownArrow);
    sbswitch->setToolTip(QStringLiteral("Скрыть панель"));
    sbswitch->setFixedSize(22, 18);
    pswitch_->setFixedSize(22, 18);
    connect(sbswitch, &QToolButton::clicked, this, &PermitTab::hidePanel);

    prest_ = new QWidget(btpan_);
    prest_->setObjectName(QStringLiteral("prest"));
    prest_->setFixedHeight(26);
    auto* sbrest = new QPushButton(QStringLiteral("Показать панель"), prest_);
    sbrest->setObjectName(QStringLiteral("sbrest"));
    sbrest->setFixedSize(160, 22);
    connect(sbrest, &QPushButton::clicked, this, &PermitTab::showPanel);
    prest_->hide();
    btpan_->resize(100, kPanelHeight);

    connect(&session_, &PermitSession::replaced, this, [this](const Permit& permit) {
        pages_->setPermit(permit);
        dorender();
        buildPreview();
    });

    clock_ = [started = std::make_shared<QElapsedTimer>()] {
        if (!started->isValid())
            started->start();
        return started->elapsed();
    };
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &PermitTab::afterPause);
    qApp->installEventFilter(this); // the wheel rules of the whole window
}

PermitTab::~PermitTab() = default;

void PermitTab::buildToolbar() {
    ptools_ = new QWidget(this);
    ptools_->setObjectName(QStringLiteral("ptools"));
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
            toolButton(ptools_, name, hintWithKeys(QString::fromUtf8(hint), keys), QString::fromUtf8(icon));
        // On this page only: a hidden page's shortcut does not fire.
        new QShortcut(keys, this, this, command);
        b->move(x, 2);
        connect(b, &QToolButton::clicked, this, command);
        x += 50;
    }
    sbreg_ = toolButton(ptools_, "sbreg", QStringLiteral("Добавить наряд в журнал"), QStringLiteral("list-add"));
    sbreg_->move(x, 2);
    connect(sbreg_, &QToolButton::clicked, this, [this] { emit addToJournal(permit()); });

    // The blank manager and the export wait for the folders.
    cbblank_ = toolButton(ptools_, "cbblank", QStringLiteral("Открыть менеджер бланков"),
                          QStringLiteral("x-office-document"), QSize(350, 37));
    cbblank_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cbblank_->setEnabled(false);
    connect(cbblank_, &QToolButton::clicked, this, &PermitTab::openBlankManager);
    const QKeySequence printKeys(Qt::CTRL | Qt::Key_P);
    sbprint_ = toolButton(ptools_, "sbprint",
                          hintWithKeys(QStringLiteral("Распечатать наряд"), printKeys),
                          QStringLiteral("document-print"));
    connect(sbprint_, &QToolButton::clicked, this, &PermitTab::print);
    new QShortcut(printKeys, this, this, &PermitTab::print);
    sbword_ = toolButton(ptools_, "sbword", QStringLiteral("Выгрузить для печати в документ Word (.docx)"),
                         QStringLiteral("x-office-document"));
    sbword_->setEnabled(false);
    connect(sbword_, &QToolButton::clicked, this, &PermitTab::exportToWord);

    // What the blank does not show whole; a click takes the user to the first such field.
    sbunfit_ = toolButton(ptools_, "sbunfit", QString(), QStringLiteral("dialog-warning"), QSize());
    sbunfit_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QPalette red = sbunfit_->palette();
    red.setColor(QPalette::ButtonText, QColor(190, 0, 0));
    sbunfit_->setPalette(red);
    sbunfit_->hide();
    connect(sbunfit_, &QToolButton::clicked, this, [this] {
        const QList<Field> marked = pages_->markedFields();
        if (marked.isEmpty())
            return;
        if (pages_->isHidden())
            showPanel();
        pages_->showField(marked.first());
    });
}

void PermitTab::showOverflows() {
    const std::vector<Overflow>& overflows = renderer_.overflows();
    pages_->markOverflows(overflows);
    QStringList items;
    for (const Overflow& o : overflows)
        items << o.title() + QStringLiteral(" (") + o.amount() + u')';
    sbunfit_->setVisible(!items.isEmpty());
    unfitText_ = QStringLiteral("Не поместилось: ") + items.join(QStringLiteral(", "));
    sbunfit_->setToolTip(QStringLiteral("Не поместилось на бланке:\n") + items.join(u'\n'));
    elideOverflowStatus();
}

void PermitTab::elideOverflowStatus() {
    const int room = sbunfit_->width() - sbunfit_->iconSize().width() - 16;
    sbunfit_->setText(sbunfit_->fontMetrics().elidedText(unfitText_, Qt::ElideRight, std::max(room, 0)));
}

void PermitTab::connectFolders(const Folders* folders, BookStore* books, BookList* list,
                               BookEditor* editor) {
    folders_ = folders;
    sbword_->setEnabled(true);
    cbblank_->setEnabled(true);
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

void PermitTab::loadBlank(const QString& path, const QString& name) {
    cbblank_->setText(name);
    readblank(path, *blank_);
}

void PermitTab::openBlankManager() {
    if (!folders_)
        return;
    if (!blankManager_) {
        blankManager_ = new BlankManager(window());
        // A blank applied, or the one in use renamed or deleted: the permit shows it at once.
        connect(blankManager_, &BlankManager::blankInUseChanged, this,
                [this](const QString& name, const QString& path) {
                    settings_.blank = name;
                    loadBlank(path, name);
                    dorender();
                    buildPreview();
                    emit settingsEdited();
                });
        blankManager_->setEditorAvailable(true);
        connect(blankManager_, &BlankManager::editRequested, this,
                [this](const QString& name, const QString& path) {
                    if (!blankEditor_) {
                        blankEditor_ = new BlankEditor(window());
                        // A save of the blank in use shows in the permit at once; of another
                        // blank, not.
                        connect(blankEditor_, &BlankEditor::saved, this, [this](const QString& saved) {
                            if (!folders_ || saved != blankpath(folders_->datapath, settings_.blank))
                                return;
                            loadBlank(saved, settings_.blank);
                            dorender();
                            buildPreview();
                        });
                    }
                    blankEditor_->openBlank(name, path);
                });
    }
    if (blankManager_->folder().datapath() != folders_->datapath)
        blankManager_->setFolder(folders_->datapath, settings_.blank);
    blankManager_->exec();
}

bool PermitTab::closeBlankEditor() { return !blankEditor_ || !blankEditor_->isVisible() || blankEditor_->close(); }

void PermitTab::showSettings() {
    pages_->setBanner(settings_.fill.banner);
    preview_->setMode(settings_.mode);
}

Permit PermitTab::permit() const { return pages_->permit(); }

bool PermitTab::changing() const { return lastChange_ && clock_() - *lastChange_ < kDebounceMs; }

void PermitTab::closePopups() { pages_->hintPopup()->hide(); }

// --- layout -------------------------------------------------------------------------

void PermitTab::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    const int panel = btpan_->height();
    ptools_->setGeometry(0, 0, w, kToolsHeight);
    btpan_->setGeometry(0, h - panel, w, panel);
    preview_->setGeometry(0, kToolsHeight, w, std::max(0, h - kToolsHeight - panel));
    pages_->setGeometry(-2, 0, btpan_->width() + 2, kPanelHeight);
    pswitch_->move(btpan_->width() - pswitch_->width() - 3, 2);
    prest_->setGeometry(2, btpan_->height() - prest_->height() - 2, btpan_->width() - 16,
                        prest_->height());
    auto* sbrest = prest_->findChild<QPushButton*>(QStringLiteral("sbrest"));
    sbrest->move((prest_->width() - sbrest->width()) / 2, (prest_->height() - sbrest->height()) / 2);
    pswitch_->raise();
    if (auto* first = pages_->findChild<Picker*>(fieldDef(Field::Organisation).name))
        first->textBox()->setFocus();
    layoutToolbar();
    pages_->layoutFields(btpan_->width());
    preview_->scaleview(false);
    previewPending_ = true;
    schedule();
}

void PermitTab::layoutToolbar() {
    const int tw = ptools_->width();
    sbword_->move(tw - sbword_->width() - 2, 2);
    sbprint_->move(sbword_->x() - sbprint_->width() - 2, 2);
    const int regRight = sbreg_->x() + sbreg_->width();
    cbblank_->move(regRight +
                       (tw - (regRight + sbword_->width() + sbprint_->width() + cbblank_->width())) / 2 -
                       20,
                   2);
    const int statusLeft = cbblank_->x() + cbblank_->width() + 8;
    sbunfit_->setGeometry(statusLeft, 2, std::max(0, sbprint_->x() - 8 - statusLeft), 37);
    elideOverflowStatus();
}

void PermitTab::hidePanel() {
    pswitch_->hide();
    pages_->hide();
    pages_->setEnabled(false);
    btpan_->setFixedHeight(kHiddenPanelHeight);
    prest_->show();
    resizeEvent(nullptr); // lays the preview out again
}

void PermitTab::showPanel() {
    pages_->setEnabled(true);
    pages_->show();
    prest_->hide();
    btpan_->setFixedHeight(kPanelHeight);
    pswitch_->show();
    resizeEvent(nullptr);
}

bool PermitTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window())
        return wheel(static_cast<QWheelEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// The wheel anywhere in the window: with Ctrl it walks the view modes; over the preview it
// scrolls the preview, over the measures page the measures.
bool PermitTab::wheel(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return false;
    const bool down = delta < 0;
    if (event->modifiers() & Qt::ControlModifier) {
        const int at = int(std::find(std::begin(kLadder), std::end(kLadder), preview_->mode()) -
                           std::begin(kLadder));
        const int next = at + (down ? 1 : -1);
        if (next < 0 || next >= int(std::size(kLadder)))
            return false; // at either end nothing happens and the wheel goes on
        preview_->chooseMode(kLadder[next]);
        return true;
    }
    const QPoint global = event->globalPosition().toPoint();
    bool consumed = false;
    QScrollArea* sb = preview_->scrollBox();
    if (sb->isVisible() && sb->rect().adjusted(1, 1, -1, -1).contains(sb->mapFromGlobal(global))) {
        preview_->setScrollPosition(preview_->scrollPosition() + (down ? 50 : -50));
        consumed = true;
    }
    QWidget* psh3 = pages_->findChild<QWidget*>(QStringLiteral("psh3"));
    if (pages_->isVisible() && pages_->currentIndex() == 2 && psh3 &&
        psh3->rect().adjusted(1, 1, -1, -1).contains(psh3->mapFromGlobal(global))) {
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

void PermitTab::requestRender() {
    renderPending_ = true;
    schedule();
}

void PermitTab::schedule() {
    const qint64 since = lastChange_ ? clock_() - *lastChange_ : kDebounceMs;
    pause_.start(int(std::clamp<qint64>(kDebounceMs - since, 0, kDebounceMs)));
}

void PermitTab::afterPause() {
    if (changing()) {
        schedule();
        return;
    }
    if (renderPending_) {
        renderPending_ = false;
        dorender();
    }
    if (previewPending_)
        buildPreview();
    emit settled();
}

void PermitTab::dorender() {
    renderer_.dorender(*blank_, pages_->permit(), settings_.fill, session_.pristine());
    showOverflows();
    previewPending_ = true;
    emit rendered();
}

void PermitTab::buildPreview() {
    previewPending_ = false;
    preview_->buildPreview(renderer_.frontPage(), renderer_.backPage());
}

void PermitTab::setViewMode(int mode) {
    settings_.mode = mode;
    preview_->setMode(mode);
    emit settingsEdited();
    preview_->scaleview(true);
    previewPending_ = true;
    schedule();
}

PermitSource PermitTab::printSource() const {
    return PermitSource{blank_.get(), pages_->permit(), settings_.fill, session_.pristine(), session_.docname()};
}

void PermitTab::print() { print_->openDialog(printSource()); }

void PermitTab::saveAsPdf() { savePermitPdfAs(this, printSource(), settings_.startdir); }

void PermitTab::exportToWord() {
    ExportOutcome outcome;
    {
        WaitCursor wait;
        QApplication::processEvents();
        if (renderPending_) { // the document shows what the preview is about to show
            renderPending_ = false;
            dorender();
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
    const QString path = openFileDialog(this, QStringLiteral(" Открыть наряд"), settings_.startdir,
                                        kPermitFilter);
    if (path.isEmpty())
        return;
    settings_.startdir = QDir::cleanPath(QFileInfo(path).absolutePath());
    emit settingsEdited();
    openFile(path);
}

void PermitTab::savePermit() {
    if (!session_.docpath().isEmpty() && QFileInfo(session_.docpath()).isFile())
        writeFile(session_.docpath());
    else
        savePermitAs();
}

void PermitTab::savePermitAs() {
    const QString path = saveFileDialog(this, QStringLiteral(" Сохранить наряд"), settings_.startdir,
                                        kSaveFilter, QStringLiteral("zvqp"));
    if (path.isEmpty())
        return;
    settings_.startdir = QDir::cleanPath(QFileInfo(path).absolutePath());
    emit settingsEdited();
    writeFile(path);
}

void PermitTab::writeFile(const QString& path) {
    if (!session_.save(path, pages_->permit()))
        msgbox(this, QStringLiteral("Не удалось сохранить наряд:\r\n") + path + QStringLiteral("   "),
               QStringLiteral("Ошибка"), MsgIcon::Error);
}

void PermitTab::openFile(const QString& path) {
    WaitCursor wait;
    if (session_.open(path) != PermitFileError::None) {
        wait.release();
        msgbox(this, QStringLiteral("Не удалось открыть наряд:\r\n") + path + QStringLiteral("   "),
               QStringLiteral("Ошибка"), MsgIcon::Error);
    }
}

void PermitTab::openDropped(const QList<QUrl>& files) {
    if (files.isEmpty())
        return;
    const QString path = files.first().toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !isPermitPath(path))
        return;
    if (askSave())
        openFile(path);
}

} // namespace zvq
