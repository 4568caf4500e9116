#include "app/mainwindow.h"

#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "core/safety/safetyrules.h"
#include "gui/journal/journaltab.h"
#include "gui/permit/permittab.h"
#include "gui/refbooks/bookeditor.h"
#include "gui/refbooks/booklist.h"
#include "gui/kit/grip.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/screen.h"
#include "gui/kit/tabbar.h"
#include "gui/kit/waitcursor.h"
#include "core/workspace/desktop.h"
#include "core/workspace/firstrun.h"
#include "core/workspace/folderwatch.h"
#include "gui/workspace/settingstab.h"
#include "core/workspace/workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMimeData>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zvq {
namespace {

// The main window's page control: 120 x 32 tabs with bold 13 px captions.
class BigTabs : public QTabWidget {
public:
    explicit BigTabs(QWidget* parent) : QTabWidget(parent) {
        auto* bar = new PaintedTabBar(QSize(120, 32), this);
        QFont f = bar->font();
        f.setBold(true);
        f.setPixelSize(13);
        bar->setFont(f);
        setTabBar(bar);
    }
};

} // namespace

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("nform"));
    setMinimumSize(Settings::kMinimumSize);
    setWindowTitle(kProductTitle);
    QApplication::setApplicationDisplayName(QString());

    tabs_ = new BigTabs(this);
    tabs_->setObjectName(QStringLiteral("bigpc"));
    tabs_->tabBar()->setObjectName(QStringLiteral("bigpcTabs"));
    tabs_->setDocumentMode(true);

    permitTab_ = new PermitTab(session_, settings_);
    auto* journalPage = new QWidget;
    journalPage->setObjectName(QStringLiteral("tslog"));
    journal_ = new JournalTab(journalPage);
    auto* fill = new QVBoxLayout(journalPage);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(journal_);
    settingsTab_ = new SettingsTab(settings_, folders_);
    tabs_->addTab(permitTab_, QStringLiteral("Наряд"));
    tabs_->addTab(journalPage, QStringLiteral("Журнал"));
    tabs_->addTab(settingsTab_, QStringLiteral("Настройки"));

    bookList_ = new BookList(&books_, this);
    bookList_->setObjectName(QStringLiteral("listform"));
    bookEditor_ = new BookEditor(&books_, this);
    grip_ = new Grip(this);

    connect(tabs_, &QTabWidget::currentChanged, this, [this, journalPage] {
        grip_->update();
        if (tabs_->currentWidget() == journalPage)
            journal_->tabActivated();
    });
    // Whatever replaced the permit (open, a dropped file, the journal), the user sees it.
    connect(&session_, &PermitSession::replaced, this, [this] { tabs_->setCurrentWidget(permitTab_); });

    connect(permitTab_, &PermitTab::settingsEdited, this, &MainWindow::saveSettings);
    connect(permitTab_, &PermitTab::settled, journal_, &JournalTab::idleSearch);
    connect(permitTab_, &PermitTab::addToJournal, journal_, &JournalTab::addPermit);
    connect(settingsTab_, &SettingsTab::optionsChanged, this, [this] {
        saveSettings();
        permitTab_->requestRender();
    });
    // The cut-off marks belong to the printed permit: the state is written with the next
    // save of the settings.
    connect(settingsTab_, &SettingsTab::dashingChanged, permitTab_, &PermitTab::fieldChanged);
    connect(settingsTab_, &SettingsTab::folderChanged, this, [this] { useWorkingFolder(settings_.datapath); });
    connect(settingsTab_, &SettingsTab::journalChanged, this, [this] {
        saveSettings();
        journal_->setServer(settings_.journaldb);
    });

    journal_->setHost({[this] { return permitTab_->askSave(); }, [this] { return permitTab_->permit(); },
                       [this] { return permitTab_->changing(); }});
    connect(journal_, &JournalTab::showRequested, this, [this, journalPage] { tabs_->setCurrentWidget(journalPage); });
    connect(journal_, &JournalTab::openPermit, &session_, &PermitSession::takeFromJournal);
    permitTab_->setJournal(&journal_->session());
    connect(bookList_, &BookList::sizeChanged, this, [this](QSize s) { settings_.list = s; });

    setAcceptDrops(true);
    resize(Settings::kDesignSize);
}

MainWindow::~MainWindow() = default;

void MainWindow::start(const StartOptions& options) {
    const QSize screen = screenSizeOf(this);
    if (!isassociated(options.programPath))
        registerfiletypes(options.programPath);
    QApplication::processEvents();

    Workspace workspace;
    {
        WaitCursor wait;
        QApplication::processEvents();
        WorkspaceRequest request;
        request.screen = screen;
        request.probe = options.probe;
        request.folderLimit = options.folderLimit;
        workspace = resolveWorkspace(request);
    }
    settings_ = workspace.settings;
    folders_ = workspace.folders;
    QDir().mkpath(folders_.optspath);
    if (folders_.datafallback)
        showWorkspaceWarning(workspace.unreachable, options.splash);
    // A fallback folder is this run's: the unreachable path stays in the settings file (it
    // is not written while the fallback is in use) and is tried next time.
    settings_.datapath = folders_.datapath;
    settingsTab_->setFolderProbe(options.probe, options.folderLimit);
    showSettings();
    move(settings_.window.topLeft());
    resize(settings_.window.size());

    // Books and blanks may come from the default folder while the configured one is away;
    // the journal never does: records added elsewhere would be missing from the shared one.
    if (folders_.datafallback) {
        const QString configured = workspace.journalFolder();
        journal_->setDatapath(configured);
        folderWatch_ = new FolderWatch(configured, options.probe, options.folderWatchInterval, this);
        journal_->setFolderAway(folderWatch_->since());
        connect(folderWatch_, &FolderWatch::returned, this, [this, configured] { useWorkingFolder(configured); });
    } else {
        journal_->setDatapath(folders_.datapath);
    }
    // A connection string that cannot be used is said when the journal is first used.
    journal_->setServer(settings_.journaldb);
    journal_->setExportFolder(folders_.optspath);
    takeUpFolderFiles(options.splash);
    QApplication::processEvents();

    permitTab_->connectFolders(&folders_, &books_, bookList_, bookEditor_);
    session_.newPermit(); // both dates today before any file is loaded
    // The window shows the product alone until the first document command names a permit.
    connect(&session_, &PermitSession::documentChanged, this, [this] { setWindowTitle(session_.title()); });

    const QString permit = commandLinePermit(options.arguments);
    if (!permit.isEmpty()) {
        QApplication::processEvents();
        permitTab_->openFile(permit);
    }
}

void MainWindow::showWorkspaceWarning(const QString& unreachable, QWidget* splash) {
    if (splash)
        splash->close();
    msgbox(this,
           QStringLiteral("Внимание!\r\n\r\nПапка: '") + unreachable +
               QStringLiteral("' - недоступна!   \r\n\r\n") +
               QStringLiteral("Вместо нее будет использована папка по умолчанию.\r\n"
                              "Бланки, справочники - варианты по умолчанию!   \r\n\r\n"
                              "Журнал в этой папке не будет ни читаться, ни изменяться, пока она недоступна: "
                              "программа проверяет её и продолжит работу с ней, как только она станет "
                              "доступна."),
           QStringLiteral("Наряд"), MsgIcon::Warning);
}

void MainWindow::takeUpFolderFiles(QWidget* splash) {
    QDir().mkpath(folders_.datapath);
    extracttemplates(folders_.datapath);
    extractblank(folders_.datapath);
    loadSafetyRules(splash);
    loadBlankInUse();
    books_.setDatapath(folders_.datapath);
}

void MainWindow::loadBlankInUse() {
    const QString blank = blankFileInUse(folders_.datapath, settings_.blank);
    // The choice stays in the settings when this folder lacks its blank: another folder
    // may have it.
    permitTab_->loadBlank(blank, blank == blankpath(folders_.datapath, settings_.blank) ? settings_.blank
                                                                                       : kStandardBlankName);
}

void MainWindow::loadSafetyRules(QWidget* splash) {
    extractrules(folders_.datapath);
    const SafetyRulesRead rules = readSafetyRules(folders_.datapath + kSafetyRulesFileName);
    permitTab_->setSafetyRules(rules.rules);
    if (!rules.problem.isEmpty()) {
        if (splash)
            splash->close();
        msgbox(this, rules.problem, QStringLiteral("Внимание!"), MsgIcon::Warning);
    }
}

void MainWindow::useWorkingFolder(const QString& datapath) {
    WaitCursor wait;
    if (folderWatch_) { // another folder chosen meanwhile, or the watched one back
        delete folderWatch_;
        folderWatch_ = nullptr;
        journal_->setFolderAway({});
    }
    folders_.datapath = withTrailingSlash(datapath);
    folders_.datafallback = false;
    settings_.datapath = folders_.datapath;
    journal_->setDatapath(folders_.datapath);
    takeUpFolderFiles(nullptr);
    permitTab_->renderPermit();
    permitTab_->buildPreview();
    showSettings();
    saveSettings();
    if (tabs_->currentIndex() == 1) // the journal shown: the folder's journal, read now
        journal_->tabActivated();
}

void MainWindow::showSettings() {
    loading_ = true;
    settingsTab_->showSettings();
    permitTab_->showSettings();
    bookList_->setListSize(settings_.list);
    loading_ = false;
}

void MainWindow::saveSettings() {
    if (loading_)
        return;
    const bool maximized = isMaximized() || isFullScreen();
    if (!maximized)
        settings_.window = QRect(frameGeometry().topLeft(), size());
    const SaveResult saved = saveini(folders_.settingsFile(), settings_, folders_.datafallback, maximized);
    if (saved || saved.reason() == settingsFault_) {
        settingsFault_ = saved.reason();
        return;
    }
    settingsFault_ = saved.reason();
    msgbox(this, QStringLiteral("Настройки не сохранены!\r\n") + settingsFault_,
           QStringLiteral("Ошибка"), MsgIcon::Error);
}

void MainWindow::resizeEvent(QResizeEvent*) {
    tabs_->setGeometry(rect());
    grip_->place();
}

// Activating the window (a click into it) closes the hint popup; the drop-down list
// follows the same rule on its own, sparing the click on the button that opened it.
void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        permitTab_->closePopups();
    QWidget::changeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    dropFiles(event->mimeData()->urls());
}

void MainWindow::dropFiles(const QList<QUrl>& files) { permitTab_->openDropped(files); }

void MainWindow::closeEvent(QCloseEvent* event) {
    saveSettings();
    // The journal's question last: a change it gives up is given up for good.
    if (!permitTab_->closeBlankEditor() || !permitTab_->askSave() || !journal_->mayClose()) {
        event->ignore();
        return;
    }
    bookList_->hide();
    permitTab_->closePopups();
    event->accept();
}

} // namespace zvq
