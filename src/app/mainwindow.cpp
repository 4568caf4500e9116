#include "app/mainwindow.h"

#include "workspace/desktop.h"
#include "workspace/firstrun.h"
#include "widgets/dialogs.h"
#include "widgets/msgbox.h"
#include "widgets/grip.h"
#include "widgets/screen.h"
#include "widgets/tabbar.h"
#include "widgets/waitcursor.h"
#include "blanks/blankfile.h"
#include "blanks/standardblank.h"
#include "journal/ui/journaltab.h"
#include "permit/ui/permitpages.h"
#include "refbooks/ui/bookeditor.h"
#include "refbooks/ui/booklist.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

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

Tnform::Tnform() {
    setObjectName(QStringLiteral("nform"));
    setMinimumSize(Settings::kMinimumSize);
    setWindowTitle(QStringLiteral(" Зольвеко QZ"));
    QApplication::setApplicationDisplayName(QString());

    bigpc_ = new BigTabs(this);
    bigpc_->setObjectName(QStringLiteral("bigpc"));
    bigpc_->tabBar()->setObjectName(QStringLiteral("bigpcTabs"));
    bigpc_->setDocumentMode(true);

    tsnar_ = new QWidget;
    tsnar_->setObjectName(QStringLiteral("tsnar"));
    tslog_ = new QWidget;
    tslog_->setObjectName(QStringLiteral("tslog"));
    tsopts_ = new QWidget;
    tsopts_->setObjectName(QStringLiteral("tsopts"));
    bigpc_->addTab(tsnar_, QStringLiteral("Наряд"));
    bigpc_->addTab(tslog_, QStringLiteral("Журнал"));
    bigpc_->addTab(tsopts_, QStringLiteral("Настройки"));
    connect(bigpc_, &QTabWidget::currentChanged, this, [this] {
        grip_->update();
        if (bigpc_->currentWidget() == tslog_)
            journal_->tabActivated();
    });

    blank_ = std::make_unique<RenderTable>();
    listform_ = new BookList(&books_, this);
    listform_->setObjectName(QStringLiteral("listform"));
    editForm_ = new BookEditor(&books_, this);
    buildPermitTab();
    buildJournalTab();
    buildSettingsTab();

    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, &Tnform::idleidle);
    connect(listform_, &BookList::sizeChanged, this, [this](QSize s) { settings_.list = s; });

    grip_ = new Grip(this);
    // The panels get their sizes from the tab pages' layouts after the window's own
    // resize, so the proportional layout follows theirs.
    tsopts_->installEventFilter(this);
    setAcceptDrops(true);
    resize(Settings::kDesignSize);
}

void Tnform::buildSettingsTab() {
    gb1_ = new QGroupBox(QStringLiteral(" Рабочая папка программы "), tsopts_);
    gb1_->setObjectName(QStringLiteral("gb1"));
    gb1_->setGeometry(16, 16, 600, 100);
    edatapath_ = new QLineEdit(gb1_);
    edatapath_->setObjectName(QStringLiteral("edatapath"));
    edatapath_->setGeometry(16, 30, 400, 24);
    auto* search = new QToolButton(gb1_);
    search->setObjectName(QStringLiteral("sbsearchblank"));
    search->setText(QStringLiteral("..."));
    search->setToolTip(QStringLiteral("Выбрать папку (с Ctrl — открыть её)"));
    search->setFixedSize(27, 24);
    auto* sb5 = new QToolButton(gb1_);
    sb5->setObjectName(QStringLiteral("sb5"));
    sb5->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    sb5->setToolTip(QStringLiteral("Открыть папку "));
    sb5->setFixedSize(27, 24);
    auto* breatore = new QPushButton(QStringLiteral("Восстановить по умолчанию"), gb1_);
    breatore->setObjectName(QStringLiteral("breatore"));
    breatore->setGeometry(16, 62, 200, 26);
    auto* bapply = new QPushButton(QStringLiteral("Применить"), gb1_);
    bapply->setObjectName(QStringLiteral("bapply"));
    bapply->setGeometry(224, 62, 110, 26);
    connect(search, &QToolButton::clicked, this, &Tnform::sbsearchblankClick);
    connect(sb5, &QToolButton::clicked, this, &Tnform::sb5Click);
    connect(breatore, &QPushButton::clicked, this, &Tnform::breatoreClick);
    connect(bapply, &QPushButton::clicked, this, &Tnform::bapplyClick);

    gb2_ = new QGroupBox(QStringLiteral(" Заполнение наряда "), tsopts_);
    gb2_->setObjectName(QStringLiteral("gb2"));
    gb2_->setGeometry(16, 132, 600, 300);
    int y = 30;
    auto check = [&](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), gb2_);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(16, y, 420, 24);
        y += 30;
        return c;
    };
    chbhyper_ = check("chbhyper", "Не расставлять переносы");
    chbnoback_ = check("chbnoback", "Не заполнять обратную сторону");
    chbsklon_ = check("chbsklon", "Не склонять фамилии");
    chbdata_ = check("chbdata", "В датах год - четыре цифры");
    chbcut_ = check("chbcut", "Отчеркивать незаполненное");
    for (QCheckBox* c : {chbhyper_, chbnoback_, chbsklon_, chbdata_})
        connect(c, &QCheckBox::clicked, this, &Tnform::gosaveini);
    // The cut-off marks belong to the printed permit rather than to the options: the
    // state is kept and written with the next save of the settings.
    connect(chbcut_, &QCheckBox::clicked, this, [this] {
        settings_.fill.dashEmpty = chbcut_->isChecked();
        gotorender();
    });

    auto* head = new QLabel(QStringLiteral("Использовать разделители:"), gb2_);
    head->setObjectName(QStringLiteral("lseparators"));
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setGeometry(460, 30, 400, 24);
    y = 60;
    auto separator = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(gb2_);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(1);
        e->setAlignment(Qt::AlignCenter);
        e->setGeometry(460, y, 28, 24);
        auto* l = new QLabel(QString::fromUtf8(label), gb2_);
        l->setObjectName(QStringLiteral("l") + QString::fromLatin1(name));
        l->setGeometry(496, y, 360, 24);
        l->setBuddy(e);
        y += 30;
        return e;
    };
    ezap_ = separator("ezap", "Между членами бригады");
    eztime_ = separator("eztime", "Между часами и минутами");
    euzap_ = separator("euzap", "Между отдельными указаниями");
    ezzap_ = separator("ezzap", "Между членом бригады и его специальностью");
    for (QLineEdit* e : {edatapath_, ezap_, eztime_, euzap_, ezzap_})
        connect(e, &QLineEdit::textChanged, this, &Tnform::gosaveini);
}

void Tnform::FormCreate(const StartOptions& options) {
    probe_ = options.probe;
    folderLimit_ = options.folderLimit;
    const QSize screen = screenSizeOf(this);
    settings_.window = centredWindow(screen);

    if (!isassociated(options.programPath))
        registerfiletypes(options.programPath);
    QApplication::processEvents();

    // Settings folder and settings.
    folders_ = Folders::fromEnvironment();
    if (!checkfolder(folders_.optspath, probe_, folderLimit_))
        QDir().mkpath(folders_.optspath);
    iniloading_ = true;
    loadini(folders_.settingsFile(), settings_, screen);
    showSettings();
    move(settings_.window.topLeft());
    resize(settings_.window.size());
    iniloading_ = false;

    startWorkingFolder(options);

    journal_->setDatapath(folders_.datapath);

    // First-run files.
    extracttemplates(folders_.datapath);
    extractblank(folders_.datapath);
    QApplication::processEvents();

    // The blank in use; a missing one falls back to the standard blank.
    if (settings_.blank.isEmpty() ||
        !QFileInfo::exists(folders_.datapath + settings_.blank + kBlankExtension))
        settings_.blank = kStandardBlankName;
    cbblank_->setText(settings_.blank);
    readblank(blankpath(folders_.datapath, settings_.blank), *blank_);

    // First render; the preview is laid out by the first resize.
    dorender();
    wireFields();
    session_.newPermit(); // both dates today before any file is loaded
    lastChangeTime_.start();

    const QString permit = commandLinePermit(options.arguments);
    if (!permit.isEmpty()) {
        QApplication::processEvents();
        loadpermit(permit);
    }
}

void Tnform::startWorkingFolder(const StartOptions& options) {
    bool reachable;
    {
        WaitCursor wait;
        QApplication::processEvents();
        reachable = checkfolder(settings_.datapath, probe_, folderLimit_);
    }
    if (reachable) {
        folders_.datapath = withTrailingSlash(settings_.datapath);
    } else {
        if (!settings_.datapath.isEmpty()) {
            if (options.splash)
                options.splash->close();
            msgbox(this,
                   QStringLiteral("Внимание!\r\n\r\nПапка: '") + settings_.datapath +
                       QStringLiteral("' - недоступна!   \r\n\r\n") +
                       QStringLiteral("Вместо нее будет использована папка по умолчанию.\r\n"
                                      "Бланки, справочники, журнал - варианты по умолчанию!   "),
                   QStringLiteral("Наряд"), MsgIcon::Warning);
            // The unreachable path stays in the settings file and is tried next time.
            folders_.datafallback = true;
        }
        folders_.datapath = folders_.defaultDatapath();
        settings_.datapath = folders_.datapath;
        QDir().mkpath(folders_.datapath);
    }
    const bool was = iniloading_;
    iniloading_ = true; // showing the folder is no change of the settings
    edatapath_->setText(settings_.datapath);
    iniloading_ = was;
}

void Tnform::showSettings() {
    const bool was = iniloading_;
    iniloading_ = true;
    ezap_->setText(settings_.fill.brigadeSeparator);
    ezzap_->setText(settings_.fill.specialitySeparator);
    eztime_->setText(settings_.fill.timeSeparator);
    euzap_->setText(settings_.fill.instructionSeparator);
    chbhyper_->setChecked(settings_.fill.noHyphenation);
    chbnoback_->setChecked(settings_.fill.noBackSide);
    chbsklon_->setChecked(settings_.fill.noDeclension);
    chbdata_->setChecked(settings_.fill.fourDigitYear);
    chbcut_->setChecked(settings_.fill.dashEmpty);
    pc_->setBanner(settings_.fill.banner);
    listform_->setListSize(settings_.list);
    iniloading_ = was;
}

void Tnform::readSettingsTab() {
    settings_.fill.brigadeSeparator = ezap_->text();
    settings_.fill.specialitySeparator = ezzap_->text();
    settings_.fill.timeSeparator = eztime_->text();
    settings_.fill.instructionSeparator = euzap_->text();
    settings_.fill.noHyphenation = chbhyper_->isChecked();
    settings_.fill.noBackSide = chbnoback_->isChecked();
    settings_.fill.noDeclension = chbsklon_->isChecked();
    settings_.fill.fourDigitYear = chbdata_->isChecked();
    settings_.fill.dashEmpty = chbcut_->isChecked();
    settings_.fill.banner = pc_->banner();
    settings_.list = listform_->size();
    if (!isMaximized() && !isFullScreen())
        settings_.window = QRect(frameGeometry().topLeft(), size());
}

void Tnform::saveini() {
    if (iniloading_)
        return;
    readSettingsTab();
    zvq::saveini(folders_.settingsFile(), settings_, folders_.datafallback,
                 isMaximized() || isFullScreen());
}

void Tnform::gosaveini() {
    if (iniloading_)
        return;
    saveini();
    renderPending_ = true;
    schedule();
}

void Tnform::bapplyClick() {
    const QString text = edatapath_->text();
    if (text == settings_.datapath)
        return;
    bool ok;
    {
        WaitCursor wait;
        ok = checkfolder(text, probe_, folderLimit_);
    }
    if (ok) {
        folders_.datafallback = false;
        settings_.datapath = withTrailingSlash(text);
        saveini();
        msgbox(this,
               QStringLiteral("Рабочая папка изменена.\r\nЧтобы изменения вступили в силу, "
                              "перезапустите программу!   "),
               QStringLiteral("Наряд"), MsgIcon::Information);
    } else {
        msgbox(this,
               QStringLiteral("Указана несуществующая или недоступная папка!   \r\n\r\n"
                              "Пожалуйста, укажите существующую папку или воспользуйтесь "
                              "кнопкой выбора  \"...\"   "),
               QStringLiteral("Наряд"), MsgIcon::Warning);
        edatapath_->setText(settings_.datapath);
    }
}

void Tnform::breatoreClick() {
    const QString d = folders_.defaultDatapath();
    if (d == edatapath_->text())
        return;
    if (msgbox(this, QStringLiteral("Будет восстановлена рабочая папка по умолчанию.   \r\nПродолжить?"),
               QStringLiteral("Наряд"), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No)
        return;
    settings_.datapath = d;
    edatapath_->setText(d);
    saveini();
    msgbox(this,
           QStringLiteral("Восстановлена рабочая папка по умолчанию.\r\nЧтобы изменения вступили "
                          "в силу, перезапустите программу!   "),
           QStringLiteral("Наряд"), MsgIcon::Information);
}

void Tnform::sbsearchblankClick() {
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        openfolder(edatapath_->text());
        return;
    }
    const QString chosen = chooseFolder(QApplication::activeWindow(), QStringLiteral("Выбрать папку"),
                                        edatapath_->text());
    if (!chosen.isEmpty())
        edatapath_->setText(withTrailingSlash(chosen));
}

void Tnform::sb5Click() { openfolder(folders_.datapath); }

} // namespace zvq
