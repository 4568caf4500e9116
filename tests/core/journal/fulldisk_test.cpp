// The journal on a disk with no room left: nothing done is said as done, the file stays
// whole, and the message names the full disk instead of a time-out.
#include "core/base/savefile.h"
#include "core/journal/journalstore.h"

#include "support/cli.h"
#include "support/fulldisk.h"
#include "support/instantclock.h"
#include "support/journalrecords.h"
#include "support/sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

using namespace zvq;
using zvq::test::journalRecord;

namespace {

const QByteArray kEnd("\x06\x07\x06", 3);

QStringList numbersFrom(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QString::number(n);
    return out;
}

void writeJournal(const QString& dir, int from, int to) {
    Journal j(dir);
    ASSERT_EQ(j.update([&](JournalTable& t) {
        for (int n = from; n <= to; ++n)
            t.append(journalRecord().number(QString::number(n)).place(u"ТП 100 РУ 0.4 кВ").id(QString::number(n)));
        return true;
    }),
              JournalResult::Done);
}

} // namespace

TEST(JournalOnAFullDisk, KeepsTheJournalWholeAndSaysTheDiskIsFull) {
    test::Sandbox sandbox;
    // Room for the writers' lock file or none at all: the operation fails at the lock or at
    // the journal itself.
    for (const qint64 spare : {qint64(0), qint64(4096)}) {
        const struct {
            const char* what;
            std::function<JournalResult(Journal&)> operation;
        } operations[] = {
            {"delete", [](Journal& j) {
                 return j.update([](JournalTable& t) {
                     t.remove(3);
                     return true;
                 });
             }},
            {"add", [](Journal& j) {
                 // Larger than the slack a journal file keeps after its end.
                 test::JournalRecordBuilder r = journalRecord().number(u"21").id(u"21");
                 for (int k = 39; k < 79; ++k)
                     r.field(k, QString(255, u'ж'));
                 return j.append(r);
             }},
        };
        for (const auto& o : operations) {
            SCOPED_TRACE(std::string(o.what) + " with " + std::to_string(spare) + " bytes left");
            test::FullDisk disk;
            if (!disk.mounted())
                GTEST_SKIP() << "a disk of the test's own needs root";
            writeJournal(disk.path(), 1, 20);
            const QByteArray before = test::readAll(disk.path() + QStringLiteral("Journal.dat"));
            test::InstantClock clock;
            Journal j(disk.path());
            j.setClock(clock.clock());
            ASSERT_EQ(j.readFile(), JournalResult::Done);
            disk.fill(spare);

            EXPECT_EQ(o.operation(j), JournalResult::Failed);
            EXPECT_EQ(j.reason(), QStringLiteral("Недостаточно места на диске: ") + disk.path());
            EXPECT_EQ(clock.now(), std::chrono::milliseconds(0)); // said at once, not after a wait
            EXPECT_EQ(test::readAll(disk.path() + QStringLiteral("Journal.dat")), before);
            EXPECT_EQ(test::numbersInJournal(disk.path()), numbersFrom(1, 20));
            EXPECT_EQ(j.table().count(), 20); // what the file holds, not the change that failed
            EXPECT_FALSE(QFile::exists(disk.path() + QStringLiteral("Journal.busy")));

            disk.empty();
            EXPECT_EQ(o.operation(j), JournalResult::Done);
        }
    }
}

// An add that fits in the room the journal keeps after its end needs no space in the
// journal, but the lock file, where the others learn of it, does: without room there the
// journal is left alone rather than changed unannounced.
TEST(JournalOnAFullDisk, AnAddTheLockFileCannotAnnounceIsNotMade) {
    test::Sandbox sandbox;
    test::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of the test's own needs root";
    writeJournal(disk.path(), 1, 20);
    const QString lockFile = disk.path() + QStringLiteral("Journal.lock");
    ASSERT_TRUE(QFile::remove(lockFile));
    const QByteArray before = test::readAll(disk.path() + QStringLiteral("Journal.dat"));
    test::InstantClock clock;
    Journal j(disk.path());
    j.setClock(clock.clock());
    ASSERT_EQ(j.readFile(), JournalResult::Done);
    disk.fill(4096); // room for "Journal.busy" only

    EXPECT_EQ(j.append(journalRecord().number(u"21").id(u"21")), JournalResult::Failed);
    EXPECT_EQ(j.reason(), QStringLiteral("Недостаточно места на диске: ") + disk.path());
    EXPECT_EQ(test::readAll(disk.path() + QStringLiteral("Journal.dat")), before);
    EXPECT_EQ(j.table().count(), 20);
    EXPECT_FALSE(QFile::exists(disk.path() + QStringLiteral("Journal.busy")));

    disk.empty();
    EXPECT_EQ(j.append(journalRecord().number(u"21").id(u"21")), JournalResult::Done);
    EXPECT_EQ(test::numbersInJournal(disk.path()), numbersFrom(1, 21));
}

TEST(JournalOnAFullDisk, ALegacyJournalIsConvertedOnceThereIsRoom) {
    test::Sandbox sandbox;
    test::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of the test's own needs root";
    QByteArray legacy;
    for (int n = 1; n <= 20; ++n)
        legacy += test::legacyJournalBytes(journalRecord().number(QString::number(n)).id(QString::number(n)));
    legacy += kEnd;
    ASSERT_TRUE(saveFileAtomically(disk.path() + QStringLiteral("Journ.dat"), legacy));
    disk.fill();

    Journal j(disk.path());
    EXPECT_EQ(j.convertlog(), JournalResult::Failed);
    EXPECT_EQ(j.reason(), QStringLiteral("Недостаточно места на диске: ") + disk.path());
    EXPECT_FALSE(QFile::exists(disk.path() + QStringLiteral("Journal.dat")));

    disk.empty();
    EXPECT_EQ(j.convertlog(), JournalResult::Done);
    EXPECT_EQ(test::numbersInJournal(disk.path()), numbersFrom(1, 20));
}

TEST(JournalOnAFullDisk, ACopyWithAppendLeavesTheJournalWhole) {
    test::Sandbox sandbox;
    test::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of the test's own needs root";
    const QString from = sandbox.path() + QStringLiteral("/from/");
    QDir().mkpath(from);
    writeJournal(from, 21, 40);
    writeJournal(disk.path(), 1, 20);
    const QByteArray before = test::readAll(disk.path() + QStringLiteral("Journal.dat"));
    disk.fill(4096);

    const test::CliRun r =
        test::runZvq({"journal", "copy", "--from", from, "--to", disk.path(), "--append"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("zvq: Недостаточно места на диске: ") + disk.path());
    EXPECT_EQ(test::readAll(disk.path() + QStringLiteral("Journal.dat")), before);
}
