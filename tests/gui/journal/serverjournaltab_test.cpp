// The journal on a server as the user reaches it: the settings group that chooses it, the
// password the server asks for, and another workstation's addition appearing in the tab.
#include "core/journal/serverjournal.h"
#include "core/workspace/settings.h"
#include "gui/journal/journalgrid.h"
#include "gui/journal/journaltab.h"
#include "gui/kit/dialogs.h"
#include "gui/kit/msgbox.h"
#include "gui/workspace/settingstab.h"

#include "support/journalrecords.h"
#include "support/privatepostgres.h"
#include "support/serverjournals.h"
#include "support/sandbox.h"
#include "support/throttledlink.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace zvq;

namespace {

test::PrivatePostgres& postgres() {
    return test::PrivatePostgres::shared();
}

class ServerJournalTabTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(postgres().error(), QString()) << "the test server did not start"; }
    test::Sandbox sandbox;
    MsgboxScript messages;
    DialogScript dialogs;
};

TEST_F(ServerJournalTabTest, TheSettingsGroupChoosesTheServerAndTriesIt) {
    const QString conninfo = postgres().createDatabase(QStringLiteral("settings"));
    Settings settings;
    Folders folders;
    SettingsTab tab(settings, folders);
    tab.showSettings();
    QSignalSpy changed(&tab, &SettingsTab::journalChanged);
    auto* server = tab.findChild<QRadioButton*>(QStringLiteral("rbjournalserver"));
    auto* edit = tab.findChild<QLineEdit*>(QStringLiteral("ejournaldb"));
    auto* apply = tab.findChild<QPushButton*>(QStringLiteral("bjournalapply"));
    auto* test = tab.findChild<QPushButton*>(QStringLiteral("bjournaltest"));
    ASSERT_TRUE(server && edit && apply && test);
    EXPECT_TRUE(tab.findChild<QRadioButton*>(QStringLiteral("rbjournalfile"))->isChecked());
    EXPECT_FALSE(edit->isEnabled());

    server->setChecked(true);
    edit->setText(conninfo + QStringLiteral(" password=secret"));
    apply->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown().back().text.startsWith(u"Пароль не хранится"));
    EXPECT_EQ(settings.journaldb, QString());
    EXPECT_EQ(changed.count(), 0);

    edit->setText(conninfo);
    test->click();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Information);
    EXPECT_TRUE(messages.shown().back().text.startsWith(u"Соединение с сервером журнала установлено"));
    apply->click();
    EXPECT_EQ(settings.journaldb, conninfo);
    EXPECT_EQ(changed.count(), 1);

    edit->setText(QStringLiteral("host=%1/none port=1 dbname=x").arg(sandbox.path()));
    test->click();
    ASSERT_EQ(messages.shown().size(), 3u);
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Warning);
    EXPECT_TRUE(messages.shown().back().text.startsWith(u"Нет связи с сервером журнала"));
}

// The server wants a password: the tab asks once, keeps it, and the journal follows
// another workstation's additions without a reload.
TEST_F(ServerJournalTabTest, AsksForThePasswordOnceAndFollowsOthers) {
    ASSERT_TRUE(postgres().addPasswordUser(QStringLiteral("dispatcher"), QStringLiteral("s3cret")));
    const QString conninfo = postgres().createDatabase(QStringLiteral("password")) +
                             QStringLiteral(" user=dispatcher");
    JournalTab tab;
    tab.setDatapath(sandbox.path() + u'/');
    ASSERT_EQ(tab.setServer(conninfo), QString());
    dialogs.answer(QStringLiteral("wrong"));
    dialogs.answer(QStringLiteral("s3cret"));
    tab.tabActivated();
    EXPECT_TRUE(tab.session().isOpen());
    // Asked as the journal is read in the background; the wrong one is said to be wrong.
    ASSERT_TRUE(test::loaded(*tab.session().server()));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    ASSERT_EQ(messages.shown().size(), 1u); // what the server said of the wrong password
    EXPECT_TRUE(messages.shown().back().text.startsWith(u"Сервер журнала не принял пароль"))
        << messages.shown().back().text.toStdString();
    EXPECT_FALSE(messages.shown().back().text.contains(u"wrong"));

    ServerJournal other(conninfo);
    other.setPassword("s3cret");
    JournalRecord r;
    r.setField(jf::number, u"77");
    ASSERT_TRUE(test::done(other.add(r)));
    QDeadlineTimer limit(10000);
    while (tab.session().view().size() != 1 && !limit.hasExpired())
        QSignalSpy(&tab.session(), &JournalSession::viewChanged).wait(1000);
    ASSERT_EQ(tab.session().view().size(), 1u);
    EXPECT_EQ(tab.session().table().field(0, jf::number), QStringLiteral("77"));

    messages.answer(MsgAnswer::Yes);
    tab.addPermit(Permit(QDate(2024, 3, 1)));
    EXPECT_EQ(tab.session().view().size(), 2u);
    EXPECT_EQ(dialogs.shown().size(), 2u); // not asked again
}

// The server goes away: the tab says so and since when, keeps the records it has, and
// catches up by itself when the server is back.
TEST_F(ServerJournalTabTest, SaysWhileTheServerIsAwayAndCatchesUpAfterwards) {
    const QString conninfo = postgres().createDatabase(QStringLiteral("away"));
    JournalTab tab;
    tab.setDatapath(sandbox.path() + u'/');
    ASSERT_EQ(tab.setServer(conninfo), QString());
    tab.session().server()->setReconnectInterval(std::chrono::milliseconds(0));
    tab.session().server()->setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 41, 7)); });
    tab.tabActivated();
    ASSERT_TRUE(test::loaded(*tab.session().server()));
    auto* offline = tab.findChild<QLabel*>(QStringLiteral("ptoffline"));
    ASSERT_TRUE(offline);
    EXPECT_TRUE(offline->isHidden());
    messages.answer(MsgAnswer::Yes);
    tab.addPermit(Permit(QDate(2024, 3, 1)));
    ASSERT_EQ(tab.session().view().size(), 1u);
    tab.grid()->setCurrentRow(0);

    const auto until = [&](const std::function<bool()>& done) {
        QDeadlineTimer limit(30000);
        while (!done() && !limit.hasExpired())
            QSignalSpy(tab.session().server(), &ServerJournal::reachabilityChanged).wait(200);
        return done();
    };
    ASSERT_TRUE(postgres().stop());
    ASSERT_TRUE(until([&] { return !offline->isHidden(); }));
    EXPECT_EQ(offline->text(), QStringLiteral("Нет связи с сервером журнала с 15.03.2024 09:41:07; журнал "
                                              "показан на это время, связь восстанавливается"));
    // Read whole at the window's smallest width.
    tab.resize(Settings::kMinimumSize.width(), 500);
    tab.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(offline->width(), tab.width());
    EXPECT_GE(offline->height(), offline->heightForWidth(offline->width()));

    // Changes are refused at once, before a question is asked or a dialog opened for them.
    const QString away = QStringLiteral("Нет связи с сервером журнала с 15.03.2024 09:41:07; журнал "
                                        "показан на это время.\r\n");
    const std::pair<std::function<void()>, QString> changes[] = {
        {[&] { tab.addPermit(Permit(QDate(2024, 3, 2))); }, QStringLiteral("Наряд не добавлен в журнал.")},
        {[&] { tab.editSelected(); }, QStringLiteral("Запись не изменена.")},
        {[&] { tab.deleteSelected(); }, QStringLiteral("Запись не удалена.")},
    };
    for (const auto& [change, outcome] : changes) {
        const size_t before = messages.shown().size();
        bool dialogOpened = false;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialogOpened = true;
                d->reject();
            }
        });
        messages.answer(MsgAnswer::Yes);
        change();
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialogOpened) << outcome.toStdString();
        ASSERT_EQ(messages.shown().size(), before + 1) << outcome.toStdString();
        EXPECT_EQ(messages.shown().back().text, away + outcome);
        EXPECT_EQ(messages.shown().back().icon, MsgIcon::Warning);
    }
    EXPECT_EQ(tab.session().view().size(), 1u);

    ASSERT_TRUE(postgres().start()) << postgres().error().toStdString();
    ServerJournal other(conninfo);
    JournalRecord r;
    r.setField(jf::number, u"12");
    ASSERT_TRUE(test::done(other.add(r)));
    ASSERT_TRUE(until([&] { return offline->isHidden(); }));
    ASSERT_TRUE(until([&] { return tab.session().view().size() == 2; }));
    EXPECT_EQ(tab.session().table().field(1, jf::number), QStringLiteral("12"));
}

// Quitting while a change waits for the server: the tab says that its outcome is unknown
// and, told to quit all the same, gives the change up at once instead of waiting for the
// server; told not to, leaves it waiting.
TEST_F(ServerJournalTabTest, QuittingWithAChangeUnderWaySaysItsOutcomeIsUnknown) {
    const QString conninfo = postgres().createDatabase(QStringLiteral("quitting"));
    JournalTab tab;
    tab.setDatapath(sandbox.path() + u'/');
    ASSERT_EQ(tab.setServer(conninfo), QString());
    tab.tabActivated();
    ASSERT_TRUE(test::loaded(*tab.session().server()));
    EXPECT_TRUE(tab.mayClose()) << "nothing under way";
    tab.session().server()->setTimeout(std::chrono::seconds(60));
    test::TableLock lock(postgres(), QStringLiteral("quitting"), "ACCESS EXCLUSIVE");
    ASSERT_TRUE(lock.held());

    messages.answer(MsgAnswer::Yes); // add the permit
    messages.answer(MsgAnswer::No);  // not quit yet
    messages.answer(MsgAnswer::Yes); // quit
    std::optional<bool> first, second;
    QElapsedTimer sinceQuit;
    QTimer::singleShot(500, [&] {
        first = tab.mayClose();
        second = tab.mayClose();
        sinceQuit.start();
    });
    tab.addPermit(Permit(QDate(2024, 3, 1)));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(*first);
    EXPECT_TRUE(*second);
    // Far below the server's 60 s, with room for a loaded machine.
    EXPECT_LT(sinceQuit.elapsed(), 5000);
    ASSERT_GE(messages.shown().size(), 3u);
    EXPECT_TRUE(messages.shown()[1].text.contains(u"неизвестно, записано ли оно")) << messages.shown()[1].text.toStdString();
}

// A whole load through a slow link, at the window's smallest width: the bar with its text,
// its Cancel and the counts stand side by side, and Cancel ends the load.
TEST_F(ServerJournalTabTest, ALongLoadShowsHowFarItIsAndIsCancelled) {
    const QString conninfo = postgres().createDatabase(QStringLiteral("slowtab"));
    {
        JournalTable records;
        for (int i = 0; i < 2000; ++i)
            records.append(test::journalRecord().number(QString::number(i)).what(QString(200, u'ж')).id(QStringLiteral("S%1").arg(i)));
        ServerJournal filler(conninfo);
        ServerJournal::AppendRefusal refusal;
        ASSERT_TRUE(test::done(filler.appendAll(records, false, &refusal)));
    }
    // About 2 MB on the wire at 200 kB/s.
    const test::ThrottledLink link(conninfo, 200000);
    ASSERT_FALSE(link.conninfo().isEmpty());
    JournalTab tab;
    tab.setDatapath(sandbox.path() + u'/');
    tab.resize(Settings::kMinimumSize.width(), 500);
    tab.show();
    ASSERT_EQ(tab.setServer(link.conninfo()), QString());
    tab.tabActivated();

    auto* bar = tab.findChild<QProgressBar*>(QStringLiteral("ptload"));
    auto* cancel = tab.findChild<QPushButton*>(QStringLiteral("bjournalcancel"));
    auto* counts = tab.findChild<QLabel*>(QStringLiteral("ptstat"));
    ASSERT_TRUE(bar && cancel && counts);
    QDeadlineTimer limit(20000);
    while (bar->value() <= 0 && !limit.hasExpired())
        QSignalSpy(tab.session().server(), &ServerJournal::loadProgress).wait(200);
    ASSERT_GT(bar->value(), 0);
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_EQ(tab.width(), Settings::kMinimumSize.width()); // not pushed wider by the bar
    EXPECT_LT(bar->geometry().right(), cancel->geometry().left());
    EXPECT_LT(cancel->geometry().right(), counts->geometry().left());
    EXPECT_LE(counts->geometry().right(), counts->parentWidget()->width());
    EXPECT_LT(bar->fontMetrics().horizontalAdvance(bar->text()), bar->width()) << bar->text().toStdString();

    QTest::mouseClick(cancel, Qt::LeftButton);
    while (!bar->isHidden() && !limit.hasExpired())
        QSignalSpy(tab.session().server(), &ServerJournal::loadingChanged).wait(200);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_EQ(tab.session().table().count(), 0);
    // An empty list that is not the journal says so.
    auto* line = tab.findChild<QLabel*>(QStringLiteral("ptoffline"));
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), QStringLiteral("Журнал не загружен с сервера, его записи не показаны. "
                                           "Загрузить: «Обновить» [F5]"));

    tab.reload();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(line->isHidden());
}

} // namespace
