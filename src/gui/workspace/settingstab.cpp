#include "gui/workspace/settingstab.h"

#include "core/base/offthread.h"
#include "core/journal/serverjournal.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/passwordprompt.h"
#include "gui/kit/toolbutton.h"
#include "gui/kit/waitcursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace zvq {
namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}

} // namespace

SettingsTab::SettingsTab(Settings& settings, Folders& folders, QWidget* parent)
    : QWidget(parent), settings_(settings), folders_(folders) {
    setObjectName(QStringLiteral("tsopts"));

    gb1_ = new QGroupBox(QStringLiteral(" Рабочая папка программы "), this);
    gb1_->setObjectName(QStringLiteral("gb1"));
    gb1_->setGeometry(16, 16, 600, 100);
    edatapath_ = new QLineEdit(gb1_);
    edatapath_->setObjectName(QStringLiteral("edatapath"));
    edatapath_->setGeometry(16, 30, 400, 24);
    QToolButton* search = toolButton(gb1_, "sbsearchblank", QStringLiteral("Выбрать папку (с Ctrl — открыть её)"),
                                     QString(), QSize(27, 24));
    search->setText(QStringLiteral("..."));
    search->setAutoRaise(false);
    QToolButton* open = toolButton(gb1_, "sb5", QStringLiteral("Открыть папку "),
                                   QStringLiteral("folder-open"), QSize(27, 24));
    open->setAutoRaise(false);
    QPushButton* restore = button(gb1_, "breatore", QStringLiteral("Восстановить по умолчанию"),
                                  QRect(16, 62, 200, 26));
    QPushButton* apply = button(gb1_, "bapply", QStringLiteral("Применить"), QRect(224, 62, 110, 26));
    connect(search, &QToolButton::clicked, this, &SettingsTab::chooseFolder);
    connect(open, &QToolButton::clicked, this, &SettingsTab::openWorkingFolder);
    connect(restore, &QPushButton::clicked, this, &SettingsTab::restoreDefaultFolder);
    connect(apply, &QPushButton::clicked, this, &SettingsTab::applyFolder);

    gb2_ = new QGroupBox(QStringLiteral(" Заполнение наряда "), this);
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
    chbshrink_ = check("chbshrink", "Ужимать не поместившиеся значения");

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

    const auto optionChanged = [this] {
        if (showing_)
            return;
        readOptions();
        emit optionsChanged();
    };
    for (QCheckBox* c : {chbhyper_, chbnoback_, chbsklon_, chbdata_, chbshrink_})
        connect(c, &QCheckBox::clicked, this, optionChanged);
    for (QLineEdit* e : {ezap_, eztime_, euzap_, ezzap_})
        connect(e, &QLineEdit::textChanged, this, optionChanged);
    connect(chbcut_, &QCheckBox::clicked, this, [this] {
        readOptions();
        emit dashingChanged();
    });

    gb3_ = new QGroupBox(QStringLiteral(" Журнал "), this);
    gb3_->setObjectName(QStringLiteral("gb3"));
    gb3_->setGeometry(16, 448, 600, 130);
    rbjournalfile_ = new QRadioButton(QStringLiteral("в рабочей папке"), gb3_);
    rbjournalfile_->setObjectName(QStringLiteral("rbjournalfile"));
    rbjournalfile_->setGeometry(16, 28, 400, 24);
    rbjournalserver_ = new QRadioButton(QStringLiteral("на сервере PostgreSQL"), gb3_);
    rbjournalserver_->setObjectName(QStringLiteral("rbjournalserver"));
    rbjournalserver_->setGeometry(16, 54, 400, 24);
    ejournaldb_ = new QLineEdit(gb3_);
    ejournaldb_->setObjectName(QStringLiteral("ejournaldb"));
    ejournaldb_->setGeometry(16, 86, 400, 24);
    ejournaldb_->setPlaceholderText(QStringLiteral("host=сервер port=5432 dbname=база user=пользователь"));
    QPushButton* test = button(gb3_, "bjournaltest", QStringLiteral("Проверить"), QRect(424, 85, 80, 26));
    QPushButton* applyJournal =
        button(gb3_, "bjournalapply", QStringLiteral("Применить"), QRect(510, 85, 80, 26));
    connect(rbjournalserver_, &QRadioButton::toggled, ejournaldb_, &QLineEdit::setEnabled);
    connect(test, &QPushButton::clicked, this, &SettingsTab::testJournalServer);
    connect(applyJournal, &QPushButton::clicked, this, &SettingsTab::applyJournal);
}

void SettingsTab::applyJournal() {
    const QString conninfo = rbjournalserver_->isChecked() ? ejournaldb_->text().trimmed() : QString();
    if (rbjournalserver_->isChecked()) {
        QString problem = ServerJournal::conninfoProblem(conninfo);
        if (conninfo.isEmpty())
            problem = QStringLiteral("Укажите строку соединения с сервером журнала.   ");
        if (!problem.isEmpty()) {
            msgbox(this, problem, QStringLiteral("Ошибка"), MsgIcon::Warning);
            return;
        }
    }
    if (conninfo == settings_.journaldb)
        return;
    settings_.journaldb = conninfo;
    emit journalChanged();
}

void SettingsTab::testJournalServer() {
    const QString conninfo = ejournaldb_->text().trimmed();
    QString problem = ServerJournal::conninfoProblem(conninfo);
    if (conninfo.isEmpty())
        problem = QStringLiteral("Укажите строку соединения с сервером журнала.   ");
    if (!problem.isEmpty()) {
        msgbox(this, problem, QStringLiteral("Ошибка"), MsgIcon::Warning);
        return;
    }
    ServerJournal server(conninfo);
    server.setBlockingRunner(runOffThread);
    QString fault;
    {
        WaitCursor busy;
        fault = server.probe();
    }
    if (!fault.isEmpty() && server.needsPassword()) {
        const std::optional<QString> password = askPassword(
            this, QStringLiteral("Журнал"), QStringLiteral("Пароль для сервера журнала:"));
        if (!password)
            return;
        server.setPassword(password->toUtf8());
        WaitCursor busy;
        fault = server.probe();
    }
    if (fault.isEmpty())
        msgbox(this, QStringLiteral("Соединение с сервером журнала установлено, журнал готов.   "),
               QStringLiteral("Сообщение"), MsgIcon::Information);
    else
        msgbox(this, fault, QStringLiteral("Ошибка"), MsgIcon::Warning);
}

void SettingsTab::setFolderProbe(FolderProbe probe, std::chrono::milliseconds limit) {
    probe_ = std::move(probe);
    folderLimit_ = limit;
}

void SettingsTab::showSettings() {
    showing_ = true;
    const FillOptions& f = settings_.fill;
    edatapath_->setText(settings_.datapath);
    ezap_->setText(f.brigadeSeparator);
    ezzap_->setText(f.specialitySeparator);
    eztime_->setText(f.timeSeparator);
    euzap_->setText(f.instructionSeparator);
    chbhyper_->setChecked(f.noHyphenation);
    chbnoback_->setChecked(f.noBackSide);
    chbsklon_->setChecked(f.noDeclension);
    chbdata_->setChecked(f.fourDigitYear);
    chbcut_->setChecked(f.dashEmpty);
    chbshrink_->setChecked(f.shrinkUnfitted);
    const bool server = !settings_.journaldb.isEmpty();
    (server ? rbjournalserver_ : rbjournalfile_)->setChecked(true);
    ejournaldb_->setText(settings_.journaldb);
    ejournaldb_->setEnabled(server);
    showing_ = false;
}

void SettingsTab::readOptions() {
    FillOptions& f = settings_.fill;
    f.brigadeSeparator = ezap_->text();
    f.specialitySeparator = ezzap_->text();
    f.timeSeparator = eztime_->text();
    f.instructionSeparator = euzap_->text();
    f.noHyphenation = chbhyper_->isChecked();
    f.noBackSide = chbnoback_->isChecked();
    f.noDeclension = chbsklon_->isChecked();
    f.fourDigitYear = chbdata_->isChecked();
    f.dashEmpty = chbcut_->isChecked();
    f.shrinkUnfitted = chbshrink_->isChecked();
}

void SettingsTab::resizeEvent(QResizeEvent*) {
    const int w = width() - 32;
    gb1_->resize(w, gb1_->height());
    gb2_->resize(w, height() - gb1_->height() - gb3_->height() - 64);
    gb3_->setGeometry(16, gb2_->y() + gb2_->height() + 16, w, gb3_->height());
    const int right = w - 16;
    auto* open = gb1_->findChild<QToolButton*>(QStringLiteral("sb5"));
    auto* search = gb1_->findChild<QToolButton*>(QStringLiteral("sbsearchblank"));
    open->move(right - open->width(), 30);
    search->move(open->x() - search->width() - 4, 30);
    edatapath_->resize(search->x() - 4 - edatapath_->x(), edatapath_->height());
}

void SettingsTab::applyFolder() {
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
        emit folderChanged();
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

void SettingsTab::restoreDefaultFolder() {
    const QString d = folders_.defaultDatapath();
    if (d == edatapath_->text())
        return;
    if (msgbox(this, QStringLiteral("Будет восстановлена рабочая папка по умолчанию.   \r\nПродолжить?"),
               QStringLiteral("Наряд"), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No)
        return;
    settings_.datapath = d;
    edatapath_->setText(d);
    emit folderChanged();
    msgbox(this,
           QStringLiteral("Восстановлена рабочая папка по умолчанию.\r\nЧтобы изменения вступили "
                          "в силу, перезапустите программу!   "),
           QStringLiteral("Наряд"), MsgIcon::Information);
}

void SettingsTab::chooseFolder() {
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        openfolder(edatapath_->text());
        return;
    }
    const QString chosen = zvq::chooseFolder(QApplication::activeWindow(), QStringLiteral("Выбрать папку"),
                                             edatapath_->text());
    if (!chosen.isEmpty())
        edatapath_->setText(withTrailingSlash(chosen));
}

void SettingsTab::openWorkingFolder() { openfolder(folders_.datapath); }

} // namespace zvq
