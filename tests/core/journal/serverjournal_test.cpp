// The journal on a PostgreSQL server the tests start themselves: the same operations as
// the file's, several writers at once, writers and servers that die in the middle, the
// announcements that keep other sessions current, and the copy between file and server.
#include "core/journal/serverjournal.h"

#include "core/base/cp1251.h"
#include "core/journal/journalpermit.h"
#include "core/journal/journalsession.h"
#include "core/permit/permitfile.h"

#include "support/cli.h"
#include "support/journalrecords.h"
#include "support/privatepostgres.h"
#include "support/sandbox.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <thread>

using namespace zvq;

namespace {

test::PrivatePostgres& postgres() {
    return test::PrivatePostgres::shared();
}

class ServerJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(postgres().error(), QString()) << "the test server did not start";
        static int databases = 0;
        database = QStringLiteral("journal%1").arg(++databases);
        conninfo = postgres().createDatabase(database);
    }
    QString sql(const QString& statement) const { return postgres().query(database, statement); }
    qsizetype rowsOnServer() const { return sql(QStringLiteral("SELECT count(*) FROM journal")).toLongLong(); }
    QString writePermit(const QString& number) const {
        return sandbox.write(QStringLiteral("%1.zvqp").arg(number),
                             cp1251::encode(QStringLiteral("[main]\r\nnum=%1\r\ncbplace=ПС-110 Северная\r\n"
                                                           "dtp1=15.03.2024\r\ndtp2=16.03.2024\r\n")
                                                .arg(number)));
    }
    // Waits, without a fixed pause, until the server shows a statement waiting for a lock.
    void waitForLockWait() const {
        QDeadlineTimer limit(30000);
        while (!limit.hasExpired() &&
               sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'")) != u"1")
            QThread::yieldCurrentThread();
        ASSERT_FALSE(limit.hasExpired()) << "no statement came to wait for the lock";
    }

    test::Sandbox sandbox;
    QString database;
    QString conninfo;
};

Permit permitNumbered(const QString& number, QDate start) {
    Permit p(start);
    p.setText(Field::Number, number);
    p.setText(Field::Place, QStringLiteral("ПС-110 «Северная», ячейка №5"));
    return p;
}

// Every field but the identifier, which each journal makes its own.
QList<QByteArray> withoutId(const JournalTable& t) {
    QList<QByteArray> out;
    for (qsizetype i = 0; i < t.count(); ++i)
        for (int k = 0; k < jf::id; ++k)
            out << QByteArray::number(i) + ':' + QByteArray::number(k) + '=' + t.bytes(i, k).toByteArray();
    return out;
}

TEST(ServerText, EveryByteComesBackAndZeroHasAStandIn) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(ServerJournal::fromServerText(ServerJournal::toServerText(all)), all);
    EXPECT_EQ(QString::fromUtf8(ServerJournal::toServerText(QByteArray(1, '\0'))), QStringLiteral("\u2400"));
    EXPECT_EQ(QString::fromUtf8(ServerJournal::toServerText("\xC0\x98\xB9")), QStringLiteral("А\u0098№"));
    // Text written on the server by other means: what cp1251 cannot hold becomes '?'.
    EXPECT_EQ(ServerJournal::fromServerText("漢"), QByteArray("?"));
}

TEST(ServerConninfo, APasswordIsNeverKeptInTheSetting) {
    EXPECT_EQ(ServerJournal::conninfoProblem(QStringLiteral("host=db.local dbname=journal user=ivanov")), QString());
    EXPECT_EQ(ServerJournal::conninfoProblem(QStringLiteral("postgresql://ivanov@db.local/journal")), QString());
    for (const char* withPassword : {"host=db.local password=secret", "postgresql://ivanov:secret@db.local/journal",
                                     "postgresql://db.local/journal?password=secret"})
        EXPECT_TRUE(ServerJournal::conninfoProblem(QString::fromLatin1(withPassword)).startsWith(u"Пароль"))
            << withPassword;
    EXPECT_TRUE(ServerJournal::conninfoProblem(QStringLiteral("host='unclosed")).startsWith(u"Строка"));

    // Chosen all the same (a settings file written by hand): nothing goes to the file
    // instead, every operation says why.
    JournalSession session;
    EXPECT_FALSE(session.setServer(QStringLiteral("host=db.local password=secret")).isEmpty());
    EXPECT_EQ(session.open(), JournalOutcome::TimedOut);
    EXPECT_EQ(session.add(Permit(QDate(2024, 3, 1))), JournalOutcome::TimedOut);
    EXPECT_TRUE(session.faultText().startsWith(u"Пароль не хранится"));
}

TEST_F(ServerJournalTest, CreatesItsTablesOnFirstUseAndFindsThemAfterwards) {
    ServerJournal first(conninfo);
    ASSERT_EQ(first.open(), JournalResult::Done) << first.faultText().toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT version FROM journal_schema")), QStringLiteral("1"));
    const QStringList columns =
        sql(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_name = 'journal' "
                           "ORDER BY ordinal_position"))
            .split(u'\n');
    ASSERT_EQ(columns.size(), 2 + kJournalFields);
    EXPECT_EQ(columns.mid(0, 5), (QStringList{"position", "version", "organisation", "department", "number"}));
    EXPECT_TRUE(columns.contains(u"brigade_10") && columns.contains(u"measure3_23") &&
                columns.contains(u"instruction_12"));
    EXPECT_EQ(columns.last(), QStringLiteral("record_id"));

    JournalRecord r = test::journalRecord().number(u"7");
    ASSERT_EQ(first.add(r), JournalResult::Done);
    ServerJournal second(conninfo);
    ASSERT_EQ(second.open(), JournalResult::Done);
    EXPECT_EQ(second.table().count(), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM journal_schema")), QStringLiteral("1"));
    // The identifier is the server's, in the journal's format.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{13}[A-Y]{7}$")).match(r.field(jf::id)).hasMatch())
        << r.field(jf::id).toStdString();
}

// The same steps on a file session and a server session leave the same records, with the
// same outcomes, and open the same permit.
TEST_F(ServerJournalTest, OperationsAgreeWithTheFileJournal) {
    const QString dir = sandbox.path() + QStringLiteral("/data/");
    QDir().mkpath(dir);
    JournalSession file;
    file.setDatapath(dir);
    JournalSession server;
    ASSERT_EQ(server.setServer(conninfo), QString());
    file.open(); // no file yet: nothing to read
    ASSERT_TRUE(file.isOpen());
    ASSERT_EQ(server.open(), JournalOutcome::Done) << server.faultText().toStdString();

    const auto both = [&](const std::function<JournalOutcome(JournalSession&)>& step) {
        const JournalOutcome f = step(file);
        const JournalOutcome s = step(server);
        EXPECT_EQ(s, f);
        EXPECT_EQ(withoutId(server.table()), withoutId(file.table()));
        EXPECT_EQ(server.selectedRow(), file.selectedRow());
        EXPECT_EQ(server.status(), file.status());
    };
    both([](JournalSession& s) { return s.add(permitNumbered(QStringLiteral("1"), QDate(2024, 3, 1))); });
    both([](JournalSession& s) { return s.add(permitNumbered(QStringLiteral("2"), QDate(2024, 3, 2))); });
    both([](JournalSession& s) { return s.add(permitNumbered(QString(), QDate(2024, 3, 3))); });
    both([](JournalSession& s) {
        s.setSelectedRow(1);
        const RecordEdit shown = *s.selectedEdit(QDate(2024, 6, 1));
        RecordEdit edited = shown;
        edited.number = QStringLiteral("2-бис");
        edited.start = QDate(2024, 3, 5);
        edited.startHour = QStringLiteral("09");
        return s.edit(s.selectedId(), edited, shown);
    });
    both([](JournalSession& s) { // nothing changed in the dialog
        const RecordEdit shown = *s.selectedEdit(QDate(2024, 6, 1));
        return s.edit(s.selectedId(), shown, shown);
    });
    both([](JournalSession& s) {
        s.setPeriod(JournalPeriod{QDate(2024, 3, 1), QDate(2024, 3, 31)});
        s.applyFilter();
        return s.add(permitNumbered(QStringLiteral("4"), QDate(2024, 5, 1))); // hidden
    });
    both([](JournalSession& s) {
        s.setSelectedRow(0);
        return s.remove(s.selectedId());
    });
    const Permit base(QDate(2024, 1, 1));
    EXPECT_EQ(*server.selectedPermit(base, QDate(2024, 6, 1)), *file.selectedPermit(base, QDate(2024, 6, 1)));

    // Read afresh, the journal keeps its order, the edited record included.
    JournalSession fresh;
    fresh.setServer(conninfo);
    ASSERT_EQ(fresh.open(), JournalOutcome::Done);
    EXPECT_EQ(withoutId(fresh.table()), withoutId(file.table()));

    // A record another workstation deleted: the edit says so and writes nothing.
    const QString gone = server.selectedId();
    JournalSession other;
    other.setServer(conninfo);
    ASSERT_EQ(other.open(), JournalOutcome::Done);
    ASSERT_EQ(other.remove(gone), JournalOutcome::Done);
    const RecordEdit shown = *server.selectedEdit(QDate(2024, 6, 1));
    RecordEdit edited = shown;
    edited.number = QStringLiteral("99");
    EXPECT_EQ(server.edit(gone, edited, shown), JournalOutcome::Gone);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM journal WHERE number = '99'")), QStringLiteral("0"));
    EXPECT_EQ(findRecord(server.table(), gone), -1);
    EXPECT_EQ(server.remove(gone), JournalOutcome::Done); // already gone: no fault
}

// An edit keeps what another workstation changed meanwhile in the fields it does not touch.
TEST_F(ServerJournalTest, AnEditKeepsTheOthersChanges) {
    ServerJournal mine(conninfo);
    ASSERT_EQ(mine.open(), JournalResult::Done);
    JournalRecord r = test::journalRecord().number(u"1").start(u"01.03.24", u"08", u"00").place(u"ПС-1");
    ASSERT_EQ(mine.add(r), JournalResult::Done);
    const QString id = r.field(jf::id);
    sql(QStringLiteral("UPDATE journal SET place = 'ПС-2', version = version + 1 WHERE record_id = '%1'").arg(id));

    const RecordEdit shown = recordEdit(mine.table(), 0, QDate(2024, 6, 1));
    RecordEdit edited = shown;
    edited.number = QStringLiteral("1а");
    bool found = false;
    ASSERT_EQ(mine.edit(id, edited, shown, &found), JournalResult::Done);
    EXPECT_TRUE(found);
    EXPECT_EQ(sql(QStringLiteral("SELECT number || '|' || place || '|' || version FROM journal")),
              QStringLiteral("1а|ПС-2|3"));
    EXPECT_EQ(mine.table().field(0, jf::place), QStringLiteral("ПС-2"));
}

TEST_F(ServerJournalTest, EightWritersAtOnceLoseNothing) {
    const QString permit = writePermit(QStringLiteral("15"));
    constexpr int kWriters = 8;
    constexpr int kEach = 50;
    // Each writer a shell loop of its own, so that the eight run side by side throughout.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("for i in $(seq %1); do \"$0\" journal add \"$1\" --db \"$2\" || exit 1; done")
                      .arg(kEach),
                  QStringLiteral(ZVQ_BIN_DIR "/zvq"), permit, conninfo});
        writers.push_back(std::move(p));
    }
    QSet<QString> printed;
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QString& id : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            printed.insert(id);
    }
    ServerJournal journal(conninfo);
    ASSERT_EQ(journal.open(), JournalResult::Done);
    QSet<QString> stored;
    for (qsizetype i = 0; i < journal.table().count(); ++i) {
        EXPECT_EQ(journal.table().field(i, jf::number), QStringLiteral("15"));
        stored.insert(journal.table().field(i, jf::id));
    }
    EXPECT_EQ(journal.table().count(), kWriters * kEach);
    EXPECT_EQ(stored.size(), kWriters * kEach);
    EXPECT_EQ(stored, printed);
}

// A writer killed while its insert waits on the server: the record is there whole or not
// at all, never in part.
TEST_F(ServerJournalTest, AWriterKilledInTheMiddleLeavesNoPartialRecord) {
    ServerJournal journal(conninfo);
    ASSERT_EQ(journal.open(), JournalResult::Done);
    test::TableLock lock(postgres(), database, "ACCESS EXCLUSIVE");
    ASSERT_TRUE(lock.held());

    const QString permit = writePermit(QStringLiteral("21"));
    QProcess writer;
    writer.start(QStringLiteral(ZVQ_BIN_DIR "/zvq"),
                 {QStringLiteral("journal"), QStringLiteral("add"), permit, QStringLiteral("--db"), conninfo});
    ASSERT_TRUE(writer.waitForStarted());
    waitForLockWait();
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    lock.release();

    // The insert had reached the server whole: it may have been carried out after the
    // writer died, but only whole.
    ASSERT_EQ(journal.reload(), JournalResult::Done);
    ASSERT_LE(journal.table().count(), 1);
    if (journal.table().count() == 1) {
        const JournalRecord expected = recordFromPermit(readPermitFile(permit).permit);
        for (int k = 0; k < jf::id; ++k)
            EXPECT_EQ(journal.table().bytes(0, k), expected.bytes(k)) << "field " << k;
    }
}

// The server stops at once (as at a power cut) while an add waits on it, and comes back:
// the add did not happen, the message says so, and nothing else is lost.
TEST_F(ServerJournalTest, AServerStoppedInTheMiddleLosesNothingAndSaysWhatHappened) {
    ServerJournal journal(conninfo);
    ASSERT_EQ(journal.open(), JournalResult::Done);
    JournalRecord kept = test::journalRecord().number(u"1");
    ASSERT_EQ(journal.add(kept), JournalResult::Done);

    test::TableLock lock(postgres(), database, "ACCESS EXCLUSIVE");
    ASSERT_TRUE(lock.held());
    bool stopped = false;
    journal.setBlockingRunner([&](const std::function<void()>& step) {
        std::thread worker(step);
        if (!stopped) {
            stopped = true;
            waitForLockWait();
            EXPECT_TRUE(postgres().stop(test::PrivatePostgres::Stop::Immediate));
            EXPECT_TRUE(postgres().start()) << postgres().error().toStdString();
        }
        worker.join();
    });
    JournalRecord lost = test::journalRecord().number(u"2");
    EXPECT_EQ(journal.add(lost), JournalResult::TimedOut);
    EXPECT_TRUE(journal.faultText().startsWith(u"Нет связи с сервером журнала")) << journal.faultText().toStdString();
    EXPECT_TRUE(journal.faultText().endsWith(u"Наряд не добавлен в журнал.   ")) << journal.faultText().toStdString();
    lock.release();

    EXPECT_EQ(sql(QStringLiteral("SELECT string_agg(number, ',') FROM journal")), QStringLiteral("1"));
    EXPECT_EQ(journal.table().count(), 1);
    // The server is back: the next operation simply works.
    journal.setBlockingRunner({});
    JournalRecord after = test::journalRecord().number(u"3");
    EXPECT_EQ(journal.add(after), JournalResult::Done) << journal.faultText().toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT string_agg(number, ',' ORDER BY position) FROM journal")),
              QStringLiteral("1,3"));
}

// An insert that is still waiting when the time is up: its server process is ended before
// the journal is looked at, so "not added" stays true after the wait would have ended.
TEST_F(ServerJournalTest, AStatementThatOutlastsTheTimeOutIsEndedBeforeTheAnswer) {
    ServerJournal journal(conninfo);
    ASSERT_EQ(journal.open(), JournalResult::Done);
    // Inserts wait, readers do not.
    test::TableLock lock(postgres(), database, "SHARE");
    ASSERT_TRUE(lock.held());
    journal.setTimeout(std::chrono::milliseconds(1000)); // the limit, shortened for the test

    JournalRecord r = test::journalRecord().number(u"1");
    EXPECT_EQ(journal.add(r), JournalResult::TimedOut);
    EXPECT_TRUE(journal.faultText().contains(u"не ответил вовремя")) << journal.faultText().toStdString();
    EXPECT_TRUE(journal.faultText().endsWith(u"Наряд не добавлен в журнал.   ")) << journal.faultText().toStdString();
    ASSERT_TRUE(lock.release());
    EXPECT_EQ(rowsOnServer(), 0);
}

TEST_F(ServerJournalTest, AStoppedServerGivesTheMessageAtOnce) {
    ServerJournal journal(QStringLiteral("host=%1/none port=1 user=postgres dbname=x").arg(sandbox.path()));
    EXPECT_EQ(journal.open(), JournalResult::TimedOut);
    EXPECT_TRUE(journal.faultText().startsWith(u"Нет связи с сервером журнала")) << journal.faultText().toStdString();
    JournalRecord r = test::journalRecord().number(u"1");
    EXPECT_EQ(journal.add(r), JournalResult::TimedOut);
    EXPECT_TRUE(journal.faultText().endsWith(u"Наряд не добавлен в журнал.   "));
}

// One session's changes reach another session's view by announcement, the selected record
// and the top row staying where the user left them.
TEST_F(ServerJournalTest, ChangesReachTheOtherSessionsView) {
    JournalSession mine;
    JournalSession theirs;
    ASSERT_EQ(mine.setServer(conninfo), QString());
    ASSERT_EQ(theirs.setServer(conninfo), QString());
    ASSERT_EQ(mine.open(), JournalOutcome::Done);
    ASSERT_EQ(mine.add(permitNumbered(QStringLiteral("1"), QDate(2024, 3, 1))), JournalOutcome::Done);
    ASSERT_EQ(mine.add(permitNumbered(QStringLiteral("2"), QDate(2024, 3, 2))), JournalOutcome::Done);
    ASSERT_EQ(mine.add(permitNumbered(QStringLiteral("3"), QDate(2024, 3, 3))), JournalOutcome::Done);
    ASSERT_EQ(theirs.open(), JournalOutcome::Done);
    theirs.setSelectedRow(1);
    theirs.setTopRow(1);
    const QString selected = theirs.selectedId();

    const auto shown = [&] {
        QStringList out;
        for (qsizetype i : theirs.view())
            out << theirs.table().field(i, jf::number);
        return out.join(u',');
    };
    const auto follow = [&](const QString& expected) {
        QDeadlineTimer limit(10000);
        while (shown() != expected && !limit.hasExpired())
            QSignalSpy(&theirs, &JournalSession::viewChanged).wait(1000);
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(theirs.selectedId(), selected);
        EXPECT_EQ(theirs.topRow(), 1);
    };
    ASSERT_EQ(mine.add(permitNumbered(QStringLiteral("4"), QDate(2024, 3, 4))), JournalOutcome::Done);
    follow(QStringLiteral("1,2,3,4"));

    mine.setSelectedRow(3);
    const RecordEdit before = *mine.selectedEdit();
    RecordEdit edited = before;
    edited.number = QStringLiteral("4а");
    ASSERT_EQ(mine.edit(mine.selectedId(), edited, before), JournalOutcome::Done);
    follow(QStringLiteral("1,2,3,4а"));

    mine.setSelectedRow(0);
    ASSERT_EQ(mine.remove(mine.selectedId()), JournalOutcome::Done);
    follow(QStringLiteral("2,3,4а"));

    // The server restarts: both sessions connect again by themselves; what was announced
    // while nobody listened is read whole.
    theirs.server()->setReconnectInterval(std::chrono::milliseconds(0));
    ASSERT_TRUE(postgres().stop());
    ASSERT_TRUE(postgres().start()) << postgres().error().toStdString();
    ASSERT_EQ(mine.add(permitNumbered(QStringLiteral("5"), QDate(2024, 3, 5))), JournalOutcome::Done)
        << mine.faultText().toStdString();
    follow(QStringLiteral("2,3,4а,5"));
}

// folder -> server -> folder: the same "Journal.dat" up to its random tail of zeros, for
// values that together hold every byte a value can.
TEST_F(ServerJournalTest, CopyingThroughTheServerKeepsEveryByte) {
    const QString from = sandbox.path() + QStringLiteral("/from/");
    const QString back = sandbox.path() + QStringLiteral("/back/");
    QDir().mkpath(from);
    QDir().mkpath(back);
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    Journal source(from);
    ASSERT_EQ(source.update([&](JournalTable& t) {
        t.append(test::journalRecord().bytes(0, all.first(128)).bytes(1, all.mid(128)).id(u"ID1"));
        t.append(test::journalRecord()
                     .bytes(jf::what, QByteArray(255, '\xff'))
                     .bytes(jf::reserved, QByteArray("\0\0\x98", 3))
                     .bytes(jf::id, QByteArray("\x98\0", 2)));
        t.append(test::journalRecord().id(u"ID3"));
        return true;
    }),
              JournalResult::Done);

    const auto copy = [](const QString& a, const QString& b, const QStringList& more = {}) {
        return test::runZvq(QStringList{"journal", "copy", "--from", a, "--to", b} + more);
    };
    test::CliRun r = copy(from, conninfo);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("скопировано записей: 3"));
    r = copy(conninfo, back);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    const QByteArray a = test::readAll(from + QStringLiteral("Journal.dat"));
    const QByteArray b = test::readAll(back + QStringLiteral("Journal.dat"));
    const qsizetype end = source.table().toBytes(0).size();
    ASSERT_GE(b.size(), end);
    EXPECT_EQ(b.first(end), a.first(end));
    EXPECT_EQ(b.mid(end), QByteArray(b.size() - end, '\0'));

    // A journal that holds records is written only when told to append.
    r = copy(from, conninfo);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"--append")) << r.err.toStdString();
    EXPECT_EQ(rowsOnServer(), 3);
    r = copy(from, back);
    EXPECT_EQ(r.code, 1);
    r = copy(from, back, {QStringLiteral("--append")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    Journal doubled(back);
    ASSERT_EQ(doubled.readFile(), JournalResult::Done);
    EXPECT_EQ(doubled.table().count(), 6);

    // list and add reach the server too.
    r = test::runZvq({QStringLiteral("journal"), QStringLiteral("list"), QStringLiteral("--db"), conninfo});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines().size(), 3);
    r = test::runZvq({QStringLiteral("journal"), QStringLiteral("add"), writePermit(QStringLiteral("8")),
                      QStringLiteral("--db"), conninfo + QStringLiteral(" password=x")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"Пароль не хранится")) << r.err.toStdString();
}

} // namespace
