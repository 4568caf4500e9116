/*
 * Runs "zvq journal" subcommands against sandbox working folders. list converts the legacy
 * Journ.dat into Journal.dat and prints tab-separated cells, and it can be narrowed with --find,
 * --from and --to. A surplus argument or a bad date gives code 1 and no output. Without --dir the
 * folder comes from the settings file. A configured folder that does not exist is an error rather
 * than a fallback to the default one.
 */
#include "core/base/cp1251.h"
#include "core/journal/journalrecord.h"

#include "support/cli.h"
#include "support/journalrecords.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zvq;
using test::journalRecord;
using test::legacyJournalBytes;

// The first listing converts the legacy journal, as the first visit of the journal tab
// does, and prints one escaped line of seven cells per shown record.
TEST(JournalCli, ListsTheConvertedJournal) {
    test::Sandbox sandbox;
    const QString dir = sandbox.path() + QStringLiteral("/data/");
    // Two legacy records are followed by a three-byte trailer and 150 zero bytes. Only the two
    // records are expected in the listing.
    sandbox.write(
        QStringLiteral("data/Journ.dat"),
        legacyJournalBytes(journalRecord()
                               .number(u"1")
                               .place(u"ПС\tСеверная")
                               .what(u"a\\b")
                               .start(u"15.03.24")
                               .brigade({u"Иванов И.И."})
                               .id(u"ID1")) +
            legacyJournalBytes(journalRecord().start(u"16.03.24").admitter(u"Петров").id(u"ID2")) +
            QByteArray("\x06\x07\x06", 3) + QByteArray(150, 0));

    const test::CliRun all =
        test::runZvq({QStringLiteral("journal"), QStringLiteral("list"), QStringLiteral("--dir"), dir});
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("Journal.dat")));
    ASSERT_EQ(all.lines().size(), 2);
    // The tab and the backslash in the cells come out escaped, place and work are joined by ", ",
    // and the date gains "  00:00". The record with no number shows "Без номера".
    EXPECT_EQ(all.lines()[0],
              QStringLiteral("1\tПС\\tСеверная, a\\\\b\t, не назначается\tИванов И.И.\t"
                             "оперативный персонал, не назначается\t15.03.24  00:00\t"));
    EXPECT_EQ(all.lines()[1],
              QStringLiteral("Без номера\t\t, не назначается\t\tПетров, не назначается\t"
                             "16.03.24  00:00\t"));

    const test::CliRun found =
        test::runZvq({QStringLiteral("journal"), QStringLiteral("list"), QStringLiteral("--dir"), dir,
                QStringLiteral("--find"), QStringLiteral("иванов")});
    ASSERT_EQ(found.code, 0);
    ASSERT_EQ(found.lines().size(), 1);
    EXPECT_TRUE(found.lines()[0].startsWith(QStringLiteral("1\t")));

    const test::CliRun period =
        test::runZvq({QStringLiteral("journal"), QStringLiteral("list"), QStringLiteral("--dir"), dir,
                QStringLiteral("--from"), QStringLiteral("16.03.2024")});
    ASSERT_EQ(period.lines().size(), 1);
    EXPECT_TRUE(period.lines()[0].startsWith(QStringLiteral("Без номера\t")));

    const test::CliRun bad =
        test::runZvq({QStringLiteral("journal"), QStringLiteral("list"), QStringLiteral("--dir"), dir,
                QStringLiteral("--to"), QStringLiteral("2024-03-16")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.lines().isEmpty());

    // One argument more than a command takes is refused before the journal is read.
    const QStringList tooMany[] = {{"list", "--dir", dir, "лишнее"},
                                   {"check", "--dir", dir, "лишнее"},
                                   {"export", "--dir", dir, dir + "a.xlsx", "лишнее"}};
    for (const QStringList& args : tooMany) {
        const test::CliRun r = test::runZvq(QStringList{"journal"} + args);
        EXPECT_EQ(r.code, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("лишний аргумент лишнее"))) << r.err.toStdString();
        EXPECT_TRUE(r.lines().isEmpty());
    }
    // The refused export created no file.
    EXPECT_FALSE(QFile::exists(dir + "a.xlsx"));
}

// Without --dir the working folder is the one the settings name.
TEST(JournalCli, UsesTheWorkingFolderOfTheSettings) {
    test::Sandbox sandbox;
    const QString dir = sandbox.path() + QStringLiteral("/share/");
    QDir().mkpath(dir);
    // The settings give the working folder as datapath in the [main] section, with CRLF line ends.
    sandbox.write(QStringLiteral("Documents/ZVQOpts/zolvek.ini"),
                  "[main]\r\ndatapath=" + dir.toUtf8() + "\r\n");
    sandbox.write(QStringLiteral("share/Journ.dat"),
                  legacyJournalBytes(journalRecord().number(u"77").id(u"ID")));
    const test::CliRun r = test::runZvq({QStringLiteral("journal"), QStringLiteral("list")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines().size(), 1);
    EXPECT_TRUE(r.lines()[0].startsWith(QStringLiteral("77\t")));
}

// A configured working folder that is away is not replaced by the default one for the
// journal, as the window does not: an add there would be missing from the shared journal.
TEST(JournalCli, AJournalFolderThatIsAwayIsNotReplacedByTheDefaultOne) {
    test::Sandbox sandbox;
    sandbox.write(QStringLiteral("Documents/ZVQOpts/zolvek.ini"),
                  cp1251::encode(u"[main]\r\ndatapath=/nonexistent/Сеть/\r\n"));
    // The default folder holds a legacy journal that none of the commands may use.
    const QString fallback = sandbox.path() + QStringLiteral("/Documents/ZVQData/");
    sandbox.write(QStringLiteral("Documents/ZVQData/Journ.dat"), legacyJournalBytes(journalRecord().number(u"77").id(u"ID")));
    const QString permit = sandbox.write(QStringLiteral("Наряд.zvqp"),
                                         cp1251::encode(u"[main]\r\nnum=78\r\ndtp1=15.03.2024\r\n"));
    // list, add and check all fail on the missing folder. The add carries a permit numbered 78.
    const QStringList commands[] = {{"journal", "list"}, {"journal", "add", permit}, {"journal", "check"}};
    for (const QStringList& args : commands) {
        const test::CliRun r = test::runZvq(args);
        EXPECT_EQ(r.code, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("нет папки /nonexistent/Сеть/"))) << r.err.toStdString();
        EXPECT_TRUE(r.lines().isEmpty());
    }
    // No conversion took place in the default folder.
    EXPECT_FALSE(QFile::exists(fallback + QStringLiteral("Journal.dat")));
}
