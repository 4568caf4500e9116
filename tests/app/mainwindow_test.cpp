/*
 * Drives the main window end to end inside a sandbox. Each test writes a cp1251 settings file if
 * it needs one, starts the window with optional start options, and checks several things: widgets
 * found by object name, the message boxes that the script recorded and answered, the folders in
 * use, and what ends up in the settings file. StartOptions.probe and folderLimit replace the
 * directory check and its time limit. This lets a test set up an unreachable or slow working
 * folder without a real network share.
 */
#include "gui/kit/dialogs.h"
#include "app/mainwindow.h"
#include "gui/journal/journaltab.h"
#include "gui/permit/permittab.h"
#include "gui/render/preview.h"
#include "gui/kit/msgbox.h"
#include "core/base/cp1251.h"
#include "core/base/profile.h"

#include "support/gui.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <future>

using namespace zvq;
using namespace std::chrono_literals;

namespace {

// Each test gets its own sandbox. messages records every message box shown and gives the answers
// queued with answer(), so tests check warnings by their text without blocking.
class MainWindowTest : public ::testing::Test {
protected:
    // The program path defaults to a path inside the sandbox. start runs before show, so the tests
    // check start-up messages right after this returns.
    std::unique_ptr<MainWindow> start(StartOptions options = {}) {
        if (options.programPath.isEmpty())
            options.programPath = box.path() + "/bin/zolvek";
        auto w = std::make_unique<MainWindow>();
        w->start(options);
        w->show();
        return w;
    }
    // The window and writeSettings use this same file, under the sandbox's Documents folder.
    QString settingsFile() const { return box.documents() + "/ZVQOpts/zolvek.ini"; }
    QString defaultData() const { return box.documents() + "/ZVQData/"; }
    // Written in cp1251, the encoding the window itself saves in, so Cyrillic values such as
    // folder names round-trip.
    void writeSettings(const QString& text) {
        box.write("Documents/ZVQOpts/zolvek.ini", cp1251::encode(text));
    }

    test::Sandbox box;
    MsgboxScript messages;
};

// Finds a child widget by object name and records a failure naming it when none matches.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

// A first run with no settings file creates the default data folder with its eight Sprav files and
// shows three tabs. Closing writes the default folder into the settings file.
TEST_F(MainWindowTest, FirstRunMakesTheFoldersAndFilesAndShowsTheShell) {
    auto w = start();
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Зольвеко QZ"));
    auto* tabs = child<QTabWidget>(w.get(), "bigpc");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Наряд"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Журнал"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Настройки"));
    EXPECT_EQ(tabs->tabBar()->tabRect(0).size(), QSize(120, 32));
    EXPECT_GE(w->width(), 800);
    EXPECT_GE(w->height(), 600);

    EXPECT_TRUE(messages.shown().empty()) << "an empty working folder setting is no warning";
    EXPECT_EQ(w->folders().datapath, defaultData());
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(QFileInfo::exists(defaultData() + QStringLiteral("Sprav_%1").arg(n))) << n;
    EXPECT_EQ(child<QLineEdit>(w.get(), "edatapath")->text(), defaultData());
    EXPECT_EQ(child<QToolButton>(w.get(), "cbblank")->text(), QStringLiteral("Стандартный бланк"));
    EXPECT_EQ(child<QToolButton>(w.get(), "sbnew")->toolTip(), QStringLiteral("Новый наряд (Ctrl+N)"));

    w->close();
    EXPECT_EQ(ProfileFile(settingsFile()).readString(u"main", u"datapath"), defaultData());
}

// A configured folder that does not exist gives exactly one warning and a session on the default
// folder, with datafallback set. The configured path stays in the settings file, so the next run
// tries it again.
TEST_F(MainWindowTest, UnreachableWorkingFolderWarnsAndFallsBackForThisRunOnly) {
    writeSettings(QStringLiteral("[main]\r\ndatapath=/nonexistent/Сеть/\r\n"));
    auto w = start();
    ASSERT_EQ(messages.shown().size(), 1u);
    // The text is compared character for character, including the CRLF pairs and trailing spaces.
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Внимание!\r\n\r\nПапка: '/nonexistent/Сеть/' - недоступна!   \r\n\r\n"
                             "Вместо нее будет использована папка по умолчанию.\r\n"
                             "Бланки, справочники - варианты по умолчанию!   \r\n\r\n"
                             "Журнал в этой папке не будет ни читаться, ни изменяться, пока она недоступна: "
                             "программа проверяет её и продолжит работу с ней, как только она станет "
                             "доступна."));
    EXPECT_EQ(messages.shown()[0].caption, QStringLiteral(" Наряд"));
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(w->folders().datafallback);
    EXPECT_EQ(w->folders().datapath, defaultData());
    EXPECT_TRUE(QDir(defaultData()).exists());
    w->close();
    EXPECT_EQ(ProfileFile(settingsFile()).readString(u"main", u"datapath"),
              QStringLiteral("/nonexistent/Сеть/"));
}

// The probe blocks on the server path for up to 60 seconds. With folderLimit at 200 ms, start must
// give up on it, warn once and use the default folder.
TEST_F(MainWindowTest, HangingServerDelaysStartUpOnlyUpToTheLimit) {
    writeSettings(QStringLiteral("[main]\r\ndatapath=//server/share/\r\n"));
    // The server answers only when the test lets it, long after the start-up is over.
    auto answer = std::make_shared<std::promise<void>>();
    std::shared_future<void> answered = answer->get_future().share();
    StartOptions o;
    o.probe = [answered](const QString& path) {
        if (path.startsWith(QStringLiteral("//server")))
            answered.wait_for(60s);
        return QFileInfo(path).isDir();
    };
    o.folderLimit = 200ms;
    auto w = start(o);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(w->folders().datapath, defaultData());
    // Fulfilling the promise wakes any probe call still waiting on the server path, so it does not
    // sit out its 60 seconds.
    answer->set_value();
}

// Changes on the options tab are written to the settings file in cp1251 as they are made, and they
// come back on the next start.
TEST_F(MainWindowTest, OptionsSurviveARestartInCp1251) {
    {
        auto w = start();
        QWidget* opts = child<QWidget>(w.get(), "tsopts");
        child<QTabWidget>(w.get(), "bigpc")->setCurrentWidget(opts);
        QTest::mouseClick(child<QCheckBox>(w.get(), "chbsklon"), Qt::LeftButton, {}, QPoint(5, 5));
        auto* fit = child<QCheckBox>(w.get(), "chbfitprintable");
        EXPECT_EQ(fit->text(), QStringLiteral("Вписывать в область печати"));
        EXPECT_TRUE(fit->isChecked()) << "fitted unless the user wants the true scale";
        QTest::mouseClick(fit, Qt::LeftButton, {}, QPoint(5, 5));
        auto* ezap = child<QLineEdit>(w.get(), "ezap");
        ezap->selectAll();
        test::typeText(ezap, QStringLiteral("№"));
        // The field holds one character, so the x typed next is refused.
        EXPECT_EQ(ezap->text(), QStringLiteral("№")) << "one character only";
        test::typeText(ezap, QStringLiteral("x"));
        EXPECT_EQ(ezap->text(), QStringLiteral("№"));
        EXPECT_TRUE(child<QCheckBox>(w.get(), "chbsklon")->isChecked());
        // Saved at once, before closing.
        EXPECT_TRUE(test::readAll(settingsFile()).contains("e1=\xB9\r\n"));
        EXPECT_TRUE(test::readAll(settingsFile()).contains("sk=1\r\n"));
        EXPECT_TRUE(test::readAll(settingsFile()).contains("fitprintable=0\r\n"));
    }
    // The view mode is edited in the file between the two runs, from 2 to 1, to check that the
    // next start reads it back into the preview.
    writeSettings(cp1251::decode(test::readAll(settingsFile())).replace(
        QStringLiteral("mode=2"), QStringLiteral("mode=1")));
    auto w = start();
    EXPECT_EQ(w->permitTab()->preview()->mode(), kByWidth) << "the view mode comes back too";
    EXPECT_TRUE(child<QCheckBox>(w.get(), "chbsklon")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w.get(), "chbhyper")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w.get(), "chbfitprintable")->isChecked());
    EXPECT_FALSE(w->settings().fill.fitPrintable);
    EXPECT_EQ(child<QLineEdit>(w.get(), "ezap")->text(), QStringLiteral("№"));
    EXPECT_TRUE(w->settings().fill.noDeclension);
}

// Apply does nothing for the folder already in use. A missing folder is rejected with a message,
// and the field is reset to the folder in use. An existing folder is taken at once: saved,
// announced, and given the first-run files.
TEST_F(MainWindowTest, ApplyChecksTheFolderAndTakesEffectAtOnce) {
    auto w = start();
    auto* path = child<QLineEdit>(w.get(), "edatapath");
    auto* apply = child<QPushButton>(w.get(), "bapply");

    apply->click(); // the folder in use again: nothing at all
    EXPECT_TRUE(messages.shown().empty());

    path->setText(box.path() + "/missing");
    apply->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Указана несуществующая или недоступная папка!   \r\n\r\nПожалуйста, "
                             "укажите существующую папку или воспользуйтесь кнопкой выбора  "
                             "\"...\"   "));
    EXPECT_EQ(path->text(), defaultData());

    QDir().mkpath(box.path() + "/other");
    path->setText(box.path() + "/other");
    apply->click();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].icon, MsgIcon::Information);
    // The typed path had no slash; one is added before the path is shown, saved and used.
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("Рабочая папка изменена: ") + box.path() + "/other/");
    EXPECT_EQ(ProfileFile(settingsFile()).readString(u"main", u"datapath"), box.path() + "/other/");
    EXPECT_EQ(w->folders().datapath, box.path() + "/other/");
    EXPECT_TRUE(QFileInfo::exists(box.path() + "/other/Sprav_1")) << "a new folder gets the first-run files";
}

// The chosen blank stays chosen when a folder without it is used for a while.
TEST_F(MainWindowTest, TheChosenBlankComesBackWithItsFolder) {
    // The Акт blank is made by copying the built-in standard blank from the resource into the
    // default folder. Other has no such file.
    QDir().mkpath(box.path() + "/other");
    writeSettings(QStringLiteral("[main]\r\nblank=Акт\r\n"));
    QDir().mkpath(defaultData());
    QFile::copy(QStringLiteral(":/blanks/standard.zvqb"), defaultData() + QStringLiteral("Акт.zvqb"));
    auto w = start();
    auto* blank = child<QToolButton>(w.get(), "cbblank");
    ASSERT_EQ(blank->text(), QStringLiteral("Акт"));
    auto* path = child<QLineEdit>(w.get(), "edatapath");
    path->setText(box.path() + "/other");
    child<QPushButton>(w.get(), "bapply")->click();
    EXPECT_EQ(blank->text(), QStringLiteral("Стандартный бланк"));
    // The name survives in settings while the other folder shows the standard blank, so going back
    // finds Акт again.
    EXPECT_EQ(w->settings().blank, QStringLiteral("Акт"));
    path->setText(defaultData());
    child<QPushButton>(w.get(), "bapply")->click();
    EXPECT_EQ(blank->text(), QStringLiteral("Акт"));
}

// The shared folder is away at start: the journal is not written anywhere else, a change
// is refused at once with the reason, the line under the records stays, and once the
// folder answers the window works with it without a restart.
TEST_F(MainWindowTest, AnAwayWorkingFolderIsWaitedForAndTakenUp) {
    const QString share = box.path() + QStringLiteral("/share/");
    writeSettings(QStringLiteral("[main]\r\ndatapath=") + share + QStringLiteral("\r\n"));
    // mounted gates the probe, so the share counts as away until the test creates it and sets the
    // flag. The 20 ms watch interval lets the window notice well within the 5 second wait.
    auto mounted = std::make_shared<std::atomic<bool>>(false);
    StartOptions o;
    o.probe = [mounted](const QString& p) { return mounted->load() && QFileInfo(p).isDir(); };
    o.folderLimit = 100ms;
    o.folderWatchInterval = 20ms;
    auto w = start(o);
    ASSERT_EQ(messages.shown().size(), 1u);
    auto* journal = w->findChild<JournalTab*>();
    ASSERT_NE(journal, nullptr);
    auto* line = child<QLabel>(w.get(), "ptoffline");
    const QString away = QStringLiteral("Рабочая папка ") + share + QStringLiteral(" недоступна с ");
    EXPECT_TRUE(line->isVisibleTo(journal));
    EXPECT_TRUE(line->text().startsWith(away)) << line->text().toStdString();

    journal->addPermit(Permit());
    ASSERT_EQ(messages.shown().size(), 2u); // no question first
    EXPECT_TRUE(messages.shown()[1].text.startsWith(away));
    EXPECT_FALSE(QFileInfo::exists(defaultData() + QStringLiteral("Journal.dat")));

    QDir().mkpath(share);
    mounted->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->folders().datapath == share; }, 5000));
    EXPECT_FALSE(line->isVisibleTo(journal));
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("Sprav_1")));
    // Once the share is taken up, adding a record asks a question. Yes is queued before that call.
    messages.answer(MsgAnswer::Yes);
    journal->addPermit(Permit());
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("Journal.dat")));
    EXPECT_FALSE(QFileInfo::exists(defaultData() + QStringLiteral("Journal.dat")));
    w->close();
    EXPECT_EQ(ProfileFile(settingsFile()).readString(u"main", u"datapath"), share);
}

// Restore default asks a Yes/No question first. No leaves the field as it was; Yes puts the
// default folder into both the field and the settings file.
TEST_F(MainWindowTest, RestoreDefaultAsksFirst) {
    QDir().mkpath(box.path() + "/other");
    writeSettings(QStringLiteral("[main]\r\ndatapath=") + box.path() + "/other/\r\n");
    auto w = start();
    auto* restore = child<QPushButton>(w.get(), "breatore");
    messages.answer(MsgAnswer::No);
    restore->click();
    EXPECT_EQ(child<QLineEdit>(w.get(), "edatapath")->text(), box.path() + "/other/");
    messages.answer(MsgAnswer::Yes);
    restore->click();
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown()[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(child<QLineEdit>(w.get(), "edatapath")->text(), defaultData());
    EXPECT_EQ(ProfileFile(settingsFile()).readString(u"main", u"datapath"), defaultData());
}

// The folder browser opens at the folder in use and puts the chosen folder into the field with a
// slash added. The folder in use stays the same until Apply.
TEST_F(MainWindowTest, FolderBrowserFillsThePathWithATrailingSlash) {
    auto w = start();
    DialogScript dialogs;
    dialogs.answer(box.path() + "/chosen");
    child<QToolButton>(w.get(), "sbsearchblank")->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Выбрать папку"));
    EXPECT_EQ(dialogs.shown()[0].start, defaultData());
    EXPECT_EQ(child<QLineEdit>(w.get(), "edatapath")->text(), box.path() + "/chosen/");
    EXPECT_EQ(w->folders().datapath, defaultData());
}

// Maximising and then closing saves the normal size and position from the file, not the maximised
// ones.
TEST_F(MainWindowTest, MaximisedWindowKeepsItsNormalBounds) {
    writeSettings(QStringLiteral("[main]\r\nx=40\r\ny=30\r\nw=900\r\nh=640\r\n"));
    auto w = start();
    EXPECT_EQ(w->size(), QSize(900, 640));
    w->showMaximized();
    QApplication::processEvents();
    w->close();
    const ProfileFile ini(settingsFile());
    EXPECT_EQ(ini.readInteger(u"main", u"w", 0), 900);
    EXPECT_EQ(ini.readInteger(u"main", u"h", 0), 640);
    EXPECT_EQ(ini.readInteger(u"main", u"x", 0), 40);
}

// With a plain file where the settings folder belongs, the window still starts with the default
// mode of 2 and uses the default data folder.
TEST_F(MainWindowTest, UnwritableSettingsFolderStillStartsWithDefaults) {
    box.write("Documents/ZVQOpts", "a file where the folder should be");
    auto w = start();
    EXPECT_EQ(w->settings().mode, 2);
    w->close();
    EXPECT_EQ(w->folders().datapath, defaultData());
}
