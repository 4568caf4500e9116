// zvq journal add: workstations adding permits to one shared journal at the same moment.
#include "core/base/cp1251.h"
#include "core/journal/journalstore.h"

#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace zvq;

// Twelve processes in each of three rounds add the same permit at once, 36 adds in all. Every id
// printed must end up stored.
TEST(JournalAdd, ProcessesAddingAtOnceLoseNothing) {
    test::Sandbox sandbox;
    const QString dir = sandbox.path() + QStringLiteral("/share/");
    QDir().mkpath(dir);
    // The number has spaces around it and the date a four-digit year; the checks below expect them
    // stored as 15 and 15.03.24.
    const QString permit = sandbox.write(
        QStringLiteral("Наряд.zvqp"),
        cp1251::encode(u"[main]\r\nnum= 15 \r\ncbplace=ПС-110 Северная\r\ndtp1=15.03.2024\r\n"));

    constexpr int kProcesses = 12;
    constexpr int kRounds = 3;
    QSet<QString> printed;
    // The first round makes the file; every later add goes into it in place, so a
    // 65,536-record journal is not written out whole for one record. Held open, the file
    // of the first round would lose its name if another took its place.
    QFile madeInFirstRound(dir + QStringLiteral("Journal.dat"));
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int n = 0; n < kProcesses; ++n) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(ZVQ_BIN_DIR "/zvq"),
                     {QStringLiteral("journal"), QStringLiteral("add"), permit,
                      QStringLiteral("--dir"), dir});
            running.push_back(std::move(p));
        }
        for (auto& p : running) {
            ASSERT_TRUE(p->waitForFinished(60000));
            // A nonzero exit shows the process's error output.
            ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            const QString id = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            // Each add prints the new record's 20-character id.
            EXPECT_EQ(id.size(), 20) << id.toStdString();
            printed.insert(id);
        }
        if (round == 0) {
            // Opened once, after round 0, so every round checks the very file that round 0 made.
            ASSERT_TRUE(madeInFirstRound.open(QIODevice::ReadOnly));
        }
        struct stat held {};
        ASSERT_EQ(::fstat(madeInFirstRound.handle(), &held), 0);
        // A link count of 1 means the open file still has its name. Renaming another file over
        // that name would drop it to 0.
        EXPECT_EQ(held.st_nlink, 1u) << "the journal file was replaced in round " << round;
    }
    // The set keeps no duplicates, so 36 entries means all printed ids differ.
    ASSERT_EQ(printed.size(), kProcesses * kRounds);

    Journal journal(dir);
    ASSERT_EQ(journal.readFile(), JournalResult::Done);
    QSet<QString> stored;
    for (qsizetype i = 0; i < journal.table().count(); ++i) {
        EXPECT_EQ(journal.table().field(i, jf::number), QStringLiteral("15"));
        EXPECT_EQ(journal.table().field(i, jf::startDate), QStringLiteral("15.03.24"));
        stored.insert(journal.table().field(i, jf::id));
    }
    EXPECT_EQ(journal.table().count(), kProcesses * kRounds);
    EXPECT_EQ(stored, printed);
}

TEST(JournalAdd, Errors) {
    test::Sandbox sandbox;
    // Runs the add command with these arguments and returns its exit code and error output.
    const auto run = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZVQ_BIN_DIR "/zvq"), QStringList{"journal", "add"} + args);
        p.waitForFinished(30000);
        return std::pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    // With no arguments, and then with a permit that does not exist, the command exits 1.
    EXPECT_EQ(run({}).first, 1);
    EXPECT_EQ(run({sandbox.path() + "/none.zvqp"}).first, 1);
    const QString permit = sandbox.write(QStringLiteral("a.zvqp"), "[main]\r\nversion=QZ\r\n");
    // With a permit that exists but a --dir folder that does not, the command exits 1 and its
    // message holds the missing-folder text.
    const auto [code, error] = run({permit, "--dir", sandbox.path() + "/missing"});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(error.contains(QStringLiteral("нет папки"))) << error.toStdString();
}
