/*
 * Builds the settings tab with fixed geometries and keeps its controls in step with Settings:
 * showSettings copies the stored values into the controls, and later edits write them back. Fill
 * options are read back on each click or edit and announced through optionsChanged, or through
 * dashingChanged for the dash box. The working folder and the journal connection change only
 * through their own buttons, which check the input before storing it and emitting folderChanged or
 * journalChanged. The showing_ flag keeps the textChanged signals raised during showSettings from
 * flowing back into the settings. Options the administrator locked are disabled and carry a
 * tooltip naming the administration file.
 */
#include "gui/workspace/settingstab.h"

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

// A push button with an object name and fixed geometry, owned by its parent.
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

    folderGroup_ = new QGroupBox(QStringLiteral(" Рабочая папка программы "), this);
    folderGroup_->setObjectName(QStringLiteral("gb1"));
    folderGroup_->setGeometry(16, 16, 600, 100);
    dataFolderEdit_ = new QLineEdit(folderGroup_);
    dataFolderEdit_->setObjectName(QStringLiteral("edatapath"));
    dataFolderEdit_->setGeometry(16, 30, 400, 24);
    // showAdministered and resizeEvent look up this button, the open button and the push buttons
    // below by object name, so renaming them breaks those lookups.
    QToolButton* search = toolButton(folderGroup_, "sbsearchblank", QStringLiteral("Выбрать папку (с Ctrl — открыть её)"),
                                     QString(), QSize(27, 24));
    search->setText(QStringLiteral("..."));
    search->setAutoRaise(false);
    QToolButton* open = toolButton(folderGroup_, "sb5", QStringLiteral("Открыть папку "),
                                   QStringLiteral("folder-open"), QSize(27, 24));
    open->setAutoRaise(false);
    QPushButton* restore = button(folderGroup_, "breatore", QStringLiteral("Восстановить по умолчанию"),
                                  QRect(16, 62, 200, 26));
    QPushButton* apply = button(folderGroup_, "bapply", QStringLiteral("Применить"), QRect(224, 62, 110, 26));
    connect(search, &QToolButton::clicked, this, &SettingsTab::chooseFolder);
    connect(open, &QToolButton::clicked, this, &SettingsTab::openWorkingFolder);
    connect(restore, &QPushButton::clicked, this, &SettingsTab::restoreDefaultFolder);
    connect(apply, &QPushButton::clicked, this, &SettingsTab::applyFolder);

    fillingGroup_ = new QGroupBox(QStringLiteral(" Заполнение наряда "), this);
    fillingGroup_->setObjectName(QStringLiteral("gb2"));
    fillingGroup_->setGeometry(16, 132, 600, 300);
    // y advances 30 per checkbox, so the seven boxes sit at 30, 60, …, 210.
    int y = 30;
    auto check = [&](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), fillingGroup_);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(16, y, 420, 24);
        y += 30;
        return c;
    };
    noHyphenationBox_ = check("chbhyper", "Не расставлять переносы");
    noBackSideBox_ = check("chbnoback", "Не заполнять обратную сторону");
    noDeclensionBox_ = check("chbsklon", "Не склонять фамилии");
    fourDigitYearBox_ = check("chbdata", "В датах год - четыре цифры");
    dashEmptyBox_ = check("chbcut", "Отчеркивать незаполненное");
    shrinkUnfittedBox_ = check("chbshrink", "Ужимать не поместившиеся значения");
    fitPrintableBox_ = check("chbfitprintable", "Вписывать в область печати");
    fitPrintableBox_->setToolTip(
        QStringLiteral("Если края бланка выходят за область, в которой печатает принтер, "
                       "уменьшить наряд до неё, чтобы они не срезались. Снимите, чтобы печатать "
                       "в настоящем масштабе."));

    auto* head = new QLabel(QStringLiteral("Использовать разделители:"), fillingGroup_);
    head->setObjectName(QStringLiteral("lseparators"));
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setGeometry(460, 30, 400, 24);
    // The separators form a second column starting at 60, below the header at 30.
    y = 60;
    auto separator = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(fillingGroup_);
        e->setObjectName(QString::fromLatin1(name));
        // Each separator is at most one character long.
        e->setMaxLength(1);
        e->setAlignment(Qt::AlignCenter);
        e->setGeometry(460, y, 28, 24);
        auto* l = new QLabel(QString::fromUtf8(label), fillingGroup_);
        l->setObjectName(QStringLiteral("l") + QString::fromLatin1(name));
        l->setGeometry(496, y, 360, 24);
        l->setBuddy(e);
        y += 30;
        return e;
    };
    brigadeSeparatorEdit_ = separator("ezap", "Между членами бригады");
    timeSeparatorEdit_ = separator("eztime", "Между часами и минутами");
    instructionSeparatorEdit_ = separator("euzap", "Между отдельными указаниями");
    specialitySeparatorEdit_ = separator("ezzap", "Между членом бригады и его специальностью");

    // Reads back every option, not just the one changed; it is skipped while showSettings fills
    // the controls, because setText raises textChanged.
    const auto optionChanged = [this] {
        if (showing_)
            return;
        readOptions();
        emit optionsChanged();
    };
    // clicked fires only on user action, not on setChecked, so only the edits' textChanged
    // actually needs the showing_ guard.
    for (QCheckBox* c : {noHyphenationBox_, noBackSideBox_, noDeclensionBox_, fourDigitYearBox_, shrinkUnfittedBox_,
                          fitPrintableBox_})
        connect(c, &QCheckBox::clicked, this, optionChanged);
    for (QLineEdit* e : {brigadeSeparatorEdit_, timeSeparatorEdit_, instructionSeparatorEdit_, specialitySeparatorEdit_})
        connect(e, &QLineEdit::textChanged, this, optionChanged);
    // The dash box emits dashingChanged instead of optionsChanged; it needs no showing_ check
    // because clicked does not fire from setChecked.
    connect(dashEmptyBox_, &QCheckBox::clicked, this, [this] {
        readOptions();
        emit dashingChanged();
    });

    journalGroup_ = new QGroupBox(QStringLiteral(" Журнал "), this);
    journalGroup_->setObjectName(QStringLiteral("gb3"));
    journalGroup_->setGeometry(16, 448, 600, 130);
    journalFileButton_ = new QRadioButton(QStringLiteral("в рабочей папке"), journalGroup_);
    journalFileButton_->setObjectName(QStringLiteral("rbjournalfile"));
    journalFileButton_->setGeometry(16, 28, 400, 24);
    journalServerButton_ = new QRadioButton(QStringLiteral("на сервере PostgreSQL"), journalGroup_);
    journalServerButton_->setObjectName(QStringLiteral("rbjournalserver"));
    journalServerButton_->setGeometry(16, 54, 400, 24);
    connectionEdit_ = new QLineEdit(journalGroup_);
    connectionEdit_->setObjectName(QStringLiteral("ejournaldb"));
    connectionEdit_->setGeometry(16, 86, 400, 24);
    connectionEdit_->setPlaceholderText(QStringLiteral("host=сервер port=5432 dbname=база user=пользователь"));
    QPushButton* test = button(journalGroup_, "bjournaltest", QStringLiteral("Проверить"), QRect(424, 85, 80, 26));
    QPushButton* applyJournal =
        button(journalGroup_, "bjournalapply", QStringLiteral("Применить"), QRect(510, 85, 80, 26));
    // The connection field is editable only while the server choice is checked.
    connect(journalServerButton_, &QRadioButton::toggled, connectionEdit_, &QLineEdit::setEnabled);
    connect(test, &QPushButton::clicked, this, &SettingsTab::testJournalServer);
    connect(applyJournal, &QPushButton::clicked, this, &SettingsTab::applyJournal);
}

void SettingsTab::applyJournal() {
    // The file journal is stored as an empty string; a server choice must give a non-empty string
    // that passes conninfoProblem.
    const QString conninfo = journalServerButton_->isChecked() ? connectionEdit_->text().trimmed() : QString();
    if (journalServerButton_->isChecked()) {
        QString problem = ServerJournal::conninfoProblem(conninfo);
        // An empty string replaces whatever conninfoProblem reported.
        if (conninfo.isEmpty())
            problem = QStringLiteral("Укажите строку соединения с сервером журнала.");
        if (!problem.isEmpty()) {
            msgbox(this, problem, QStringLiteral("Ошибка"), MsgIcon::Warning);
            return;
        }
    }
    // No signal when nothing changed, for example choosing the file journal again.
    if (conninfo == settings_.journaldb)
        return;
    settings_.journaldb = conninfo;
    emit journalChanged();
}

void SettingsTab::testJournalServer() {
    const QString conninfo = connectionEdit_->text().trimmed();
    QString problem = ServerJournal::conninfoProblem(conninfo);
    if (conninfo.isEmpty())
        problem = QStringLiteral("Укажите строку соединения с сервером журнала.");
    if (!problem.isEmpty()) {
        msgbox(this, problem, QStringLiteral("Ошибка"), MsgIcon::Warning);
        return;
    }
    // Probes the server under a wait cursor; if that fails and the server needs a password, it
    // asks once and probes again.
    ServerJournal server(conninfo);
    JournalAnswer answer;
    {
        WaitCursor busy;
        answer = server.probe();
    }
    if (!answer.done() && server.needsPassword()) {
        const std::optional<QString> password = askPassword(
            this, QStringLiteral("Журнал"), QStringLiteral("Пароль для сервера журнала:"));
        // Cancelling the prompt ends without a message.
        if (!password)
            return;
        server.setPassword(password->toUtf8());
        WaitCursor busy;
        answer = server.probe();
    }
    // On failure, the answer's reason is shown as it is.
    if (answer.done())
        msgbox(this, QStringLiteral("Соединение с сервером журнала установлено, журнал готов."),
               QStringLiteral("Сообщение"), MsgIcon::Information);
    else
        msgbox(this, answer.reason, QStringLiteral("Ошибка"), MsgIcon::Warning);
}

// Only stored here; applyFolder passes both to checkfolder.
void SettingsTab::setFolderProbe(FolderProbe probe, std::chrono::milliseconds limit) {
    probe_ = std::move(probe);
    folderLimit_ = limit;
}

void SettingsTab::showSettings() {
    // Set first and cleared last, so the textChanged signals from the setText calls below do not
    // write half-filled controls back into settings.
    showing_ = true;
    const FillOptions& f = settings_.fill;
    dataFolderEdit_->setText(settings_.datapath);
    brigadeSeparatorEdit_->setText(f.brigadeSeparator);
    specialitySeparatorEdit_->setText(f.specialitySeparator);
    timeSeparatorEdit_->setText(f.timeSeparator);
    instructionSeparatorEdit_->setText(f.instructionSeparator);
    noHyphenationBox_->setChecked(f.noHyphenation);
    noBackSideBox_->setChecked(f.noBackSide);
    noDeclensionBox_->setChecked(f.noDeclension);
    fourDigitYearBox_->setChecked(f.fourDigitYear);
    dashEmptyBox_->setChecked(f.dashEmpty);
    shrinkUnfittedBox_->setChecked(f.shrinkUnfitted);
    fitPrintableBox_->setChecked(f.fitPrintable);
    // An empty journaldb means the file journal.
    const bool server = !settings_.journaldb.isEmpty();
    (server ? journalServerButton_ : journalFileButton_)->setChecked(true);
    connectionEdit_->setText(settings_.journaldb);
    connectionEdit_->setEnabled(server);
    // Run last, so locked controls end up disabled even if setEnabled(server) just above enabled
    // the connection field.
    showAdministered();
    showing_ = false;
}

// The options the administrator locked cannot be changed here: their controls are
// disabled and say where the value comes from.
void SettingsTab::showAdministered() {
    // Finds the buttons that are not kept as members, by object name.
    const auto named = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
    // Each key is checked with admin.isLocked, and all the controls listed under it are disabled
    // together.
    const struct {
        const char16_t* key;
        QList<QWidget*> controls;
    } options[] = {
        {u"datapath", {dataFolderEdit_, named("sbsearchblank"), named("breatore"), named("bapply")}},
        {u"journaldb", {journalFileButton_, journalServerButton_, connectionEdit_, named("bjournalapply")}},
        {u"e1", {brigadeSeparatorEdit_}},
        {u"e2", {specialitySeparatorEdit_}},
        {u"e4", {timeSeparatorEdit_}},
        {u"e5", {instructionSeparatorEdit_}},
        {u"cc", {noHyphenationBox_}},
        {u"nb", {noBackSideBox_}},
        {u"sk", {noDeclensionBox_}},
        {u"dt2", {fourDigitYearBox_}},
        {u"chbcut", {dashEmptyBox_}},
        {u"shrink", {shrinkUnfittedBox_}},
        {u"fitprintable", {fitPrintableBox_}},
    };
    const QString hint = QStringLiteral("Задано администратором: ") + settings_.admin.file.path();
    for (const auto& option : options) {
        if (!settings_.admin.isLocked(option.key))
            continue;
        for (QWidget* w : option.controls) {
            w->setEnabled(false);
            w->setToolTip(hint);
        }
    }
}

// Copies every fill option from the controls, whichever one changed; the folder and the journal
// are not touched here.
void SettingsTab::readOptions() {
    FillOptions& f = settings_.fill;
    f.brigadeSeparator = brigadeSeparatorEdit_->text();
    f.specialitySeparator = specialitySeparatorEdit_->text();
    f.timeSeparator = timeSeparatorEdit_->text();
    f.instructionSeparator = instructionSeparatorEdit_->text();
    f.noHyphenation = noHyphenationBox_->isChecked();
    f.noBackSide = noBackSideBox_->isChecked();
    f.noDeclension = noDeclensionBox_->isChecked();
    f.fourDigitYear = fourDigitYearBox_->isChecked();
    f.dashEmpty = dashEmptyBox_->isChecked();
    f.shrinkUnfitted = shrinkUnfittedBox_->isChecked();
    f.fitPrintable = fitPrintableBox_->isChecked();
}

void SettingsTab::resizeEvent(QResizeEvent*) {
    // The groups span the width less a 16-pixel margin on each side; the filling group takes the
    // height left after the other two groups and four 16-pixel gaps. For example, a 900×700 tab
    // gives w = 868 and a filling height of 700 − 100 − 130 − 64 = 406.
    const int w = width() - 32;
    folderGroup_->resize(w, folderGroup_->height());
    fillingGroup_->resize(w, height() - folderGroup_->height() - journalGroup_->height() - 64);
    journalGroup_->setGeometry(16, fillingGroup_->y() + fillingGroup_->height() + 16, w, journalGroup_->height());
    // The open button sits 16 pixels from the group's right edge, the choose button 4 pixels to
    // its left, and the folder edit stretches to 4 pixels before that.
    const int right = w - 16;
    auto* open = folderGroup_->findChild<QToolButton*>(QStringLiteral("sb5"));
    auto* search = folderGroup_->findChild<QToolButton*>(QStringLiteral("sbsearchblank"));
    open->move(right - open->width(), 30);
    search->move(open->x() - search->width() - 4, 30);
    dataFolderEdit_->resize(search->x() - 4 - dataFolderEdit_->x(), dataFolderEdit_->height());
}

void SettingsTab::applyFolder() {
    const QString text = dataFolderEdit_->text();
    // Unchanged text is not checked again.
    if (text == settings_.datapath)
        return;
    bool ok;
    {
        WaitCursor wait;
        // checkfolder runs under the wait cursor with the probe and limit from setFolderProbe.
        ok = checkfolder(text, probe_, folderLimit_);
    }
    if (ok) {
        // Stored with a trailing slash.
        settings_.datapath = withTrailingSlash(text);
        emit folderChanged();
        msgbox(this, QStringLiteral("Рабочая папка изменена: ") + settings_.datapath,
               QStringLiteral("Наряд"), MsgIcon::Information);
    } else {
        msgbox(this,
               QStringLiteral("Указана несуществующая или недоступная папка!   \r\n\r\n"
                              "Пожалуйста, укажите существующую папку или воспользуйтесь "
                              "кнопкой выбора  \"...\"   "),
               QStringLiteral("Наряд"), MsgIcon::Warning);
        // On failure, the edit reverts to the stored folder.
        dataFolderEdit_->setText(settings_.datapath);
    }
}

void SettingsTab::restoreDefaultFolder() {
    const QString d = folders_.defaultDatapath();
    // Nothing to do when the edit already shows the default folder.
    if (d == dataFolderEdit_->text())
        return;
    // Unlike applyFolder, the default is stored without checkfolder, after the user answers yes.
    if (msgbox(this, QStringLiteral("Будет восстановлена рабочая папка по умолчанию.   \r\nПродолжить?"),
               QStringLiteral("Наряд"), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No)
        return;
    settings_.datapath = d;
    dataFolderEdit_->setText(d);
    emit folderChanged();
    msgbox(this, QStringLiteral("Восстановлена рабочая папка по умолчанию: ") + d,
           QStringLiteral("Наряд"), MsgIcon::Information);
}

void SettingsTab::chooseFolder() {
    // Holding Ctrl while clicking opens the folder typed in the edit instead of choosing one.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        openfolder(dataFolderEdit_->text());
        return;
    }
    const QString chosen = zvq::chooseFolder(QApplication::activeWindow(), QStringLiteral("Выбрать папку"),
                                             dataFolderEdit_->text());
    // A cancelled choice returns empty and leaves the edit as it was; a chosen folder is only
    // shown here, and applyFolder stores it.
    if (!chosen.isEmpty())
        dataFolderEdit_->setText(withTrailingSlash(chosen));
}

// Opens the stored working folder, not the text in the edit.
void SettingsTab::openWorkingFolder() { openfolder(folders_.datapath); }

} // namespace zvq
