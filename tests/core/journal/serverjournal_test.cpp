// The journal on a PostgreSQL server the tests start themselves: the same operations as
// the file's, several writers at once, writers and servers that die in the middle, the
// announcements that keep other sessions current, and the copy between file and server.
#include "core/journal/serverjournal.h"

#include "core/base/cp1251.h"
#include "core/journal/journalcopy.h"
#include "core/journal/journalpermit.h"
#include "core/journal/journalsession.h"
#include "core/journal/passwordredaction.h"
#include "core/journal/pgconnection.h"
#include "core/journal/serverlink.h"
#include "core/journal/serverreason.h"
#include "core/journal/journaltable.h"
#include "core/journal/serverschema.h"
#include "core/journal/servertext.h"
#include "core/permit/permitfile.h"

#include "support/cli.h"
#include "support/journalrecords.h"
#include "support/privatepostgres.h"
#include "support/serverjournals.h"
#include "support/throttledlink.h"
#include "support/sandbox.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    QString sql(const QString& statement, bool* ok = nullptr) const {
        return postgres().query(database, statement, ok);
    }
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

    // What a database administrator may do by hand: the checks that keep out values the
    // file cannot hold are dropped (the schema still says it has them).
    void dropFileChecks() const {
        bool ok = false;
        sql(QStringLiteral("DO $$ DECLARE c text; BEGIN FOR c IN SELECT conname FROM pg_constraint "
                           "WHERE conrelid = 'journal'::regclass AND contype = 'c' LOOP "
                           "EXECUTE 'ALTER TABLE journal DROP CONSTRAINT ' || quote_ident(c); END LOOP; END $$"),
            &ok);
        ASSERT_TRUE(ok);
    }
    // The journal as the first schema made it: no checks, nothing that keeps copies
    // current, version 1.
    void backToFirstSchema() const {
        dropFileChecks();
        bool ok = false;
        sql(QStringLiteral("DROP FUNCTION journal_value_fits(text); DROP INDEX journal_changed; "
                           "ALTER TABLE journal DROP COLUMN changed; DROP TABLE journal_deleted, journal_instance; "
                           "DROP FUNCTION journal_mark_change, journal_note_delete, journal_renamed, journal_announce CASCADE; "
                           "DELETE FROM journal_schema; INSERT INTO journal_schema VALUES (1)"),
            &ok);
        ASSERT_TRUE(ok);
    }
    // Takes `count` transaction ids of the server's cluster, in subtransactions of one
    // statement.
    void burnTransactions(const test::PrivatePostgres& server, qint64 count) const {
        bool ok = false;
        server.query(database,
                     QStringLiteral("CREATE TEMP TABLE burn (x int); DO $$ BEGIN FOR i IN 1..%1 LOOP BEGIN "
                                    "INSERT INTO burn VALUES (i); EXCEPTION WHEN others THEN NULL; END; END LOOP; END $$")
                         .arg(count),
                     &ok);
        ASSERT_TRUE(ok);
    }
    qsizetype fileChecks() const {
        return sql(QStringLiteral("SELECT count(*) FROM pg_constraint WHERE conrelid = 'journal'::regclass "
                                  "AND contype = 'c' AND conname LIKE '%\\_fits\\_file'"))
            .toLongLong();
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
    EXPECT_EQ(fromServerText(toServerText(all)), all);
    EXPECT_EQ(QString::fromUtf8(toServerText(QByteArray(1, '\0'))), QStringLiteral("\u2400"));
    EXPECT_EQ(QString::fromUtf8(toServerText("\xC0\x98\xB9")), QStringLiteral("А\u0098№"));
    // Text written on the server by other means: what cp1251 cannot hold becomes '?'.
    EXPECT_EQ(fromServerText("漢"), QByteArray("?"));
}

// libpq's words as the user reads them: the known causes in the program's own sentence,
// libpq's text one line of detail; anything else as it is.
TEST(ServerReason, KnownCausesAreSaidInTheProgramsWords) {
    const struct {
        const char* libpq;
        const char* said;
    } cases[] = {
        {"connection to server at \"127.0.0.1\", port 55872 failed: Connection refused\n\tIs the server running "
         "on that host and accepting TCP/IP connections?",
         "сервер не принимает соединения: неверны адрес или порт, или сервер не запущен"},
        {"could not translate host name \"zvq-db\" to address: Name or service not known", "имя сервера не найдено"},
        {"timeout expired", "сервер не ответил вовремя"},
        {"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL:  password authentication failed "
         "for user \"zvq\"",
         "сервер не принял пароль"},
        {"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL:  database \"zvq\" does not exist",
         "базы данных «zvq» на сервере нет"},
        {"FATAL:  role \"dispatcher\" does not exist", "пользователя «dispatcher» на сервере нет"},
        {"сервер не ответил вовремя", "сервер не ответил вовремя"},
        {"SSL SYSCALL error: EOF detected", "SSL SYSCALL error: EOF detected"},
    };
    for (const auto& c : cases) {
        const ServerReason r = ServerReason::of(QString::fromUtf8(c.libpq));
        EXPECT_EQ(r.said, QString::fromUtf8(c.said)) << c.libpq;
        EXPECT_FALSE(r.detail.contains(u'\t') || r.detail.contains(u'\n')) << c.libpq;
        EXPECT_EQ(r.detail.isEmpty(), r.said == QString::fromUtf8(c.libpq).simplified()) << c.libpq;
    }
}

// A server that refuses the connection, as «Проверить» and the command line meet it.
TEST(ServerReason, ARefusedConnectionIsSaidInRussianWithTheDetailBelow) {
    const QString conninfo = QStringLiteral("host=127.0.0.1 port=1 dbname=zvq connect_timeout=5");
    ServerJournal journal(conninfo);
    const JournalAnswer a = journal.open();
    EXPECT_TRUE(a.reason.startsWith(QStringLiteral(
        "Нет связи с сервером журнала: сервер не принимает соединения: неверны адрес или порт, или сервер не запущен")))
        << a.reason.toStdString();
    EXPECT_TRUE(a.reason.contains(QStringLiteral("\r\nПодробности: ")));
    EXPECT_FALSE(a.reason.contains(u'\t'));

    const test::CliRun r = test::runZvq({"journal", "list", "--db", conninfo});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString(); // its one line, no libpq notice above it
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("zvq: Нет связи с сервером журнала: сервер не принимает соединения")));
}

TEST(ServerConninfo, APasswordIsNeverKeptInTheSetting) {
    EXPECT_EQ(ServerJournal::conninfoProblem(QStringLiteral("host=db.local dbname=journal user=ivanov")), QString());
    EXPECT_EQ(ServerJournal::conninfoProblem(QStringLiteral("postgresql://ivanov@db.local/journal")), QString());
    for (const char* withPassword : {"host=db.local password=secret", "postgresql://ivanov:secret@db.local/journal",
                                     "postgresql://db.local/journal?password=secret", "host=db.local sslpassword=secret",
                                     "postgresql://db.local/journal?sslpassword=secret"})
        EXPECT_TRUE(ServerJournal::conninfoProblem(QString::fromLatin1(withPassword)).startsWith(u"Пароль"))
            << withPassword;
    EXPECT_TRUE(ServerJournal::conninfoProblem(QStringLiteral("host='unclosed")).startsWith(u"Строка"));

    // Chosen all the same (a settings file written by hand): nothing goes to the file
    // instead, every operation says why.
    JournalSession session;
    EXPECT_FALSE(session.setServer(QStringLiteral("host=db.local password=secret")).isEmpty());
    EXPECT_EQ(session.open(), JournalOutcome::Failed);
    EXPECT_EQ(session.add(Permit(QDate(2024, 3, 1))), JournalOutcome::Failed);
    EXPECT_TRUE(session.faultText().startsWith(u"Пароль не хранится"));
}

// The server's check of a value and the file's end-mark rule agree: a value the server takes
// is one the file reads back, around the edges of the rule (the two characters, the length
// of six, the 255 bytes).
TEST_F(ServerJournalTest, TheServersCheckIsTheFilesEndMarkRule) {
    bool made = false;
    sql(QString::fromUtf8(valueFitsFunction()), &made);
    ASSERT_TRUE(made);
    const QString bell = QString(QChar(7)) + QChar(6);
    const QString values[] = {
        bell + QStringLiteral("abcd"), bell + QStringLiteral("abc"), bell + QStringLiteral("abcde"),
        QString(QChar(7)) + QStringLiteral("xabcd"), QStringLiteral("x") + bell + QStringLiteral("abc"),
        QString(255, u'я'), QString(256, u'я'), QStringLiteral("ПС-110 Северная"), QString(),
    };
    for (const QString& v : values) {
        const QByteArray bytes = cp1251::encode(v);
        const QByteArray stored = char(std::min<qsizetype>(bytes.size(), 255)) + bytes;
        const bool fileKeeps = bytes.size() <= 255 && !readsAsEndMark(stored.constData(), stored.size());
        QString literal;
        for (const QChar c : v)
            literal += c.unicode() < 32 ? QStringLiteral("' || chr(%1) || '").arg(c.unicode()) : QString(c);
        const QString serverKeeps = sql(QStringLiteral("SELECT journal_value_fits('%1')").arg(literal));
        EXPECT_EQ(serverKeeps, fileKeeps ? QStringLiteral("t") : QStringLiteral("f")) << v.size() << " " << v.left(8).toStdString();
    }
}

TEST_F(ServerJournalTest, CreatesItsTablesOnFirstUseAndFindsThemAfterwards) {
    ServerJournal first(conninfo);
    ASSERT_TRUE(test::done(first.open()));
    EXPECT_EQ(sql(QStringLiteral("SELECT max(version) FROM journal_schema")), QStringLiteral("4"));
    const QStringList columns =
        sql(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_name = 'journal' "
                           "ORDER BY ordinal_position"))
            .split(u'\n');
    ASSERT_EQ(columns.size(), 2 + kJournalFields + 1);
    EXPECT_EQ(columns.mid(0, 5), (QStringList{"position", "version", "organisation", "department", "number"}));
    EXPECT_TRUE(columns.contains(u"brigade_10") && columns.contains(u"measure3_23") &&
                columns.contains(u"instruction_12"));
    EXPECT_EQ(columns[columns.size() - 2], QStringLiteral("record_id"));
    EXPECT_EQ(columns.last(), QStringLiteral("changed"));

    JournalRecord r = test::journalRecord().number(u"7");
    ASSERT_TRUE(test::done(first.add(r)));
    ServerJournal second(conninfo);
    ASSERT_TRUE(test::done(second.open()));
    EXPECT_EQ(second.table().count(), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM journal_schema")), QStringLiteral("3"));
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
    ASSERT_TRUE(test::openLoaded(server));

    const auto both = [&](const std::function<JournalOutcome(JournalSession&)>& step) {
        const JournalOutcome f = step(file);
        const JournalOutcome s = step(server);
        EXPECT_EQ(s, f) << server.faultText().toStdString();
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
    ASSERT_TRUE(test::openLoaded(fresh));
    EXPECT_EQ(withoutId(fresh.table()), withoutId(file.table()));

    // A record another workstation deleted: the edit says so and writes nothing.
    const QString gone = server.selectedId();
    JournalSession other;
    other.setServer(conninfo);
    ASSERT_TRUE(test::openLoaded(other));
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
    ASSERT_TRUE(test::done(mine.open()));
    JournalRecord r = test::journalRecord().number(u"1").start(u"01.03.24", u"08", u"00").place(u"ПС-1");
    ASSERT_TRUE(test::done(mine.add(r)));
    const QString id = r.field(jf::id);
    sql(QStringLiteral("UPDATE journal SET place = 'ПС-2', version = version + 1 WHERE record_id = '%1'").arg(id));

    const RecordEdit shown = recordEdit(mine.table(), 0, QDate(2024, 6, 1));
    RecordEdit edited = shown;
    edited.number = QStringLiteral("1а");
    ASSERT_TRUE(test::done(mine.edit(id, edited, shown)));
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
    ASSERT_TRUE(test::done(journal.open()));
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
    ASSERT_TRUE(test::done(journal.open()));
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
    ASSERT_TRUE(test::done(journal.reload()));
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
    // The lost insert is settled once the server is back; on a loaded machine its restart
    // (crash recovery included) can take longer than the usual limit, and then "unknown"
    // would be the right answer. The limit is lengthened so that the settling is what is
    // tested.
    journal.setTimeout(std::chrono::seconds(60));
    ASSERT_TRUE(test::done(journal.open()));
    JournalRecord kept = test::journalRecord().number(u"1");
    ASSERT_TRUE(test::done(journal.add(kept)));

    test::TableLock lock(postgres(), database, "ACCESS EXCLUSIVE");
    ASSERT_TRUE(lock.held());
    JournalRecord lost = test::journalRecord().number(u"2");
    JournalAnswer added;
    std::thread adding([&] { added = journal.add(lost); });
    waitForLockWait();
    EXPECT_TRUE(postgres().stop(test::PrivatePostgres::Stop::Immediate));
    EXPECT_TRUE(postgres().start()) << postgres().error().toStdString();
    adding.join();
    EXPECT_FALSE(added.done());
    EXPECT_TRUE(added.reason.startsWith(u"Нет связи с сервером журнала")) << added.reason.toStdString();
    EXPECT_TRUE(added.reason.endsWith(u"Наряд не добавлен в журнал.")) << added.reason.toStdString();
    lock.release();

    EXPECT_EQ(sql(QStringLiteral("SELECT string_agg(number, ',') FROM journal")), QStringLiteral("1"));
    EXPECT_EQ(journal.table().count(), 1);
    // The server is back: the next operation simply works.
    JournalRecord after = test::journalRecord().number(u"3");
    EXPECT_TRUE(test::done(journal.add(after)));
    EXPECT_EQ(sql(QStringLiteral("SELECT string_agg(number, ',' ORDER BY position) FROM journal")),
              QStringLiteral("1,3"));
}

// An insert that is still waiting when the time is up: its server process is ended before
// the journal is looked at, so "not added" stays true after the wait would have ended.
TEST_F(ServerJournalTest, AStatementThatOutlastsTheTimeOutIsEndedBeforeTheAnswer) {
    ServerJournal journal(conninfo);
    ASSERT_TRUE(test::done(journal.open()));
    // Inserts wait, readers do not.
    test::TableLock lock(postgres(), database, "SHARE");
    ASSERT_TRUE(lock.held());
    journal.setTimeout(std::chrono::milliseconds(1000)); // the limit, shortened for the test

    JournalRecord r = test::journalRecord().number(u"1");
    const JournalAnswer added = journal.add(r);
    EXPECT_FALSE(added.done());
    EXPECT_TRUE(added.reason.contains(u"не ответил вовремя")) << added.reason.toStdString();
    EXPECT_TRUE(added.reason.endsWith(u"Наряд не добавлен в журнал.")) << added.reason.toStdString();
    ASSERT_TRUE(lock.release());
    EXPECT_EQ(rowsOnServer(), 0);
}

TEST_F(ServerJournalTest, AStoppedServerGivesTheMessageAtOnce) {
    ServerJournal journal(QStringLiteral("host=%1/none port=1 user=postgres dbname=x").arg(sandbox.path()));
    const JournalAnswer opened = journal.open();
    EXPECT_FALSE(opened.done());
    EXPECT_TRUE(opened.reason.startsWith(u"Нет связи с сервером журнала")) << opened.reason.toStdString();
    JournalRecord r = test::journalRecord().number(u"1");
    const JournalAnswer added = journal.add(r);
    EXPECT_FALSE(added.done());
    EXPECT_TRUE(added.reason.endsWith(u"Наряд не добавлен в журнал."));
}

// One session's changes reach another session's view by announcement, the selected record
// and the top row staying where the user left them.
TEST_F(ServerJournalTest, ChangesReachTheOtherSessionsView) {
    JournalSession mine;
    JournalSession theirs;
    ASSERT_EQ(mine.setServer(conninfo), QString());
    ASSERT_EQ(theirs.setServer(conninfo), QString());
    ASSERT_TRUE(test::openLoaded(mine));
    ASSERT_EQ(mine.add(permitNumbered(QStringLiteral("1"), QDate(2024, 3, 1))), JournalOutcome::Done);
    ASSERT_EQ(mine.add(permitNumbered(QStringLiteral("2"), QDate(2024, 3, 2))), JournalOutcome::Done);
    ASSERT_EQ(mine.add(permitNumbered(QStringLiteral("3"), QDate(2024, 3, 3))), JournalOutcome::Done);
    ASSERT_TRUE(test::openLoaded(theirs));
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
    // Until then changes are refused, and said to be.
    for (JournalSession* s : {&mine, &theirs})
        s->server()->setReconnectInterval(std::chrono::milliseconds(0));
    ASSERT_TRUE(postgres().stop());
    QDeadlineTimer limit(10000);
    while (mine.server()->unreachableSince().isNull() && !limit.hasExpired())
        QSignalSpy(mine.server(), &ServerJournal::reachabilityChanged).wait(200);
    EXPECT_EQ(mine.add(permitNumbered(QStringLiteral("5"), QDate(2024, 3, 5))), JournalOutcome::Failed);
    EXPECT_TRUE(mine.faultText().startsWith(u"Нет связи с сервером журнала с ")) << mine.faultText().toStdString();
    ASSERT_TRUE(postgres().start()) << postgres().error().toStdString();
    ASSERT_TRUE(test::loaded(*mine.server()));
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
    // Appending never makes a second record with an identifier the journal holds.
    for (const QString& to : {back, conninfo}) {
        r = copy(from, to, {QStringLiteral("--append")});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(u"уже есть запись ID1")) << r.err.toStdString();
    }
    EXPECT_EQ(rowsOnServer(), 3);
    const QString more = sandbox.path() + QStringLiteral("/more/");
    QDir().mkpath(more);
    ASSERT_EQ(Journal(more).update([](JournalTable& t) {
        t.append(test::journalRecord().number(u"4").id(u"ID4"));
        t.append(test::journalRecord().number(u"5").id(u"ID5"));
        return true;
    }),
              JournalResult::Done);
    r = copy(more, back, {QStringLiteral("--append")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    Journal appended(back);
    ASSERT_EQ(appended.readFile(), JournalResult::Done);
    EXPECT_EQ(appended.table().count(), 5);
    EXPECT_EQ(appended.table().field(4, jf::id), QStringLiteral("ID5"));

    // A journal copied onto itself would double or lose records.
    for (const QString& same : {from, conninfo}) {
        r = copy(same, same, {QStringLiteral("--append")});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(u"в него же")) << r.err.toStdString();
    }
    EXPECT_EQ(rowsOnServer(), 3);

    // list and add reach the server too.
    r = test::runZvq({QStringLiteral("journal"), QStringLiteral("list"), QStringLiteral("--db"), conninfo});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines().size(), 3);
    r = test::runZvq({QStringLiteral("journal"), QStringLiteral("add"), writePermit(QStringLiteral("8")),
                      QStringLiteral("--db"), conninfo + QStringLiteral(" password=x")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"Пароль не хранится")) << r.err.toStdString();
}

// Values a reader of "Journal.dat" would not get back as written are refused by the server
// itself, whoever writes them.
TEST_F(ServerJournalTest, TheServerRefusesValuesTheFileCannotHold) {
    ServerJournal journal(conninfo);
    ASSERT_TRUE(test::done(journal.open()));
    EXPECT_EQ(fileChecks(), kJournalFields);
    struct Case {
        const char* value; // an SQL expression
        bool fits;
    };
    const Case cases[] = {
        {"repeat('я', 255)", true},
        {"repeat('я', 256)", false},
        {"'漢'", false},
        {"'a😀'", false},
        {"U&'\\2400\\0098№'", true},       // the byte 0x00, 0x98 and a cp1251 letter
        {"U&'\\0007\\0006abcd'", false},   // length byte 06, then 07 06: the end mark
        {"U&'\\0007\\0006abc'", true},     // length byte 05
        {"U&'\\0007\\0006abcde'", true},   // length byte 07
        {"U&'x\\0007\\0006abc'", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        bool inPlace = false;
        sql(QStringLiteral("INSERT INTO journal (record_id, place) VALUES ('V%1', %2)").arg(++n).arg(value), &inPlace);
        EXPECT_EQ(inPlace, c.fits) << c.value << " as a place";
        bool asId = false;
        sql(QStringLiteral("INSERT INTO journal (record_id) VALUES (%1)").arg(value), &asId);
        EXPECT_EQ(asId, c.fits) << c.value << " as an identifier";
    }
    // What went in reads back byte for byte.
    ASSERT_TRUE(test::done(journal.reload()));
    EXPECT_EQ(firstRecordTheFileLoses(journal.table()), -1);
}

// A journal made by the first schema takes the checks only once every row passes them:
// until then each workstation is told which records to mend, and nothing is changed.
TEST_F(ServerJournalTest, TheStepToTheCheckedSchemaNamesTheRecordsThatFailIt) {
    {
        ServerJournal made(conninfo);
        ASSERT_TRUE(test::done(made.open()));
    }
    backToFirstSchema();
    bool ok = false;
    sql(QStringLiteral("INSERT INTO journal (record_id, place, what) VALUES "
                       "('GOOD1', 'ПС-1', ''), ('BAD1', '漢', ''), ('GOOD2', '', ''), "
                       "('BAD2', '', repeat('ж', 300)), ('BAD3', U&'\\0007\\0006abcd', '')"),
        &ok);
    ASSERT_TRUE(ok);

    ServerJournal journal(conninfo);
    const JournalAnswer opened = journal.open();
    EXPECT_FALSE(opened.done());
    const QString fault = opened.reason;
    EXPECT_TRUE(fault.contains(u"в записях: BAD1, BAD2, BAD3.")) << fault.toStdString();
    EXPECT_TRUE(fault.endsWith(u"Журнал не прочитан.")) << fault.toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT max(version) FROM journal_schema")), QStringLiteral("1"));
    EXPECT_EQ(fileChecks(), 0);
    EXPECT_EQ(rowsOnServer(), 5);

    sql(QStringLiteral("UPDATE journal SET place = 'ПС-2', what = left(what, 255) WHERE record_id LIKE 'BAD%'"));
    ServerJournal mended(conninfo);
    ASSERT_TRUE(test::done(mended.open()));
    EXPECT_EQ(sql(QStringLiteral("SELECT max(version) FROM journal_schema")), QStringLiteral("4"));
    EXPECT_EQ(fileChecks(), kJournalFields);
    EXPECT_EQ(mended.table().count(), 5);
}

// A large journal of the first schema reaches the current one: the rows are checked a batch
// at a time, each within the time-out, saying how far the check is, and the step that reads
// every row has time by the journal's size. The time-out is shortened so that the whole
// check in one statement would not fit in it.
TEST_F(ServerJournalTest, ALargeJournalOfTheFirstSchemaReachesTheCurrentOne) {
    {
        ServerJournal made(conninfo);
        ASSERT_TRUE(test::done(made.open()));
    }
    backToFirstSchema();
    constexpr int kRows = 65536;
    bool ok = false;
    sql(QStringLiteral("INSERT INTO journal (record_id, number, place, what, issuer) SELECT 'R' || g, g::text, "
                       "'ПС-110 Северная, ячейка ' || g, repeat('ремонт ', 20), 'Иванов И.И.' "
                       "FROM generate_series(1, %1) g").arg(kRows),
        &ok);
    ASSERT_TRUE(ok);

    ServerJournal journal(conninfo);
    // A batch takes a fraction of this even on a loaded machine; the whole check, several times it.
    journal.setTimeout(std::chrono::milliseconds(1500));
    QSignalSpy progress(&journal, &ServerJournal::schemaProgress);
    ASSERT_TRUE(test::done(journal.open()));
    EXPECT_EQ(sql(QStringLiteral("SELECT max(version) FROM journal_schema")), QString::number(kJournalSchemaVersion));
    EXPECT_EQ(fileChecks(), kJournalFields);
    EXPECT_EQ(journal.table().count(), kRows);
    QCoreApplication::processEvents();
    ASSERT_GE(progress.count(), 3);
    EXPECT_EQ(progress.first(), (QList<QVariant>{0, kRows}));
    EXPECT_EQ(progress.last(), (QList<QVariant>{kRows, kRows}));
}

// A database in another encoding than UTF-8 is refused before any table is made in it, with
// the message that says so; a record's identifier is never empty.
TEST_F(ServerJournalTest, TheJournalLivesOnlyInAUtf8DatabaseAndEveryRecordHasAnIdentifier) {
    for (const char* encoding : {"WIN1251", "SQL_ASCII"}) {
        const QString name = database + QStringLiteral("_") + QString::fromLatin1(encoding).toLower();
        bool ok = false;
        postgres().query(QStringLiteral("postgres"),
                         QStringLiteral("CREATE DATABASE %1 ENCODING '%2' TEMPLATE template0 LC_COLLATE 'C' "
                                        "LC_CTYPE 'C'").arg(name, QString::fromLatin1(encoding)),
                         &ok);
        ASSERT_TRUE(ok) << encoding;
        ServerJournal journal(postgres().conninfo(name));
        const JournalAnswer opened = journal.open();
        EXPECT_EQ(opened.kind, JournalAnswer::Kind::Refused) << encoding;
        EXPECT_TRUE(opened.reason.startsWith(QStringLiteral("База данных журнала на сервере не в кодировке UTF-8 (%1)")
                                                 .arg(QString::fromLatin1(encoding))))
            << opened.reason.toStdString();
        EXPECT_EQ(postgres().query(name, QStringLiteral("SELECT to_regclass('journal') IS NULL")), QStringLiteral("t"))
            << encoding;
    }

    ServerJournal journal(conninfo);
    ASSERT_TRUE(test::done(journal.open()));
    bool ok = true;
    sql(QStringLiteral("INSERT INTO journal (record_id, number) VALUES ('', '1')"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rowsOnServer(), 0);
}

// An edit writes only the columns it changed: a value a record cannot hold exactly (put
// there after the checks were dropped) stays as the server has it.
TEST_F(ServerJournalTest, AnEditLeavesUntouchedColumnsAsTheServerHoldsThem) {
    ServerJournal mine(conninfo);
    ASSERT_TRUE(test::done(mine.open()));
    JournalRecord r = test::journalRecord().number(u"1").place(u"ПС-1");
    ASSERT_TRUE(test::done(mine.add(r)));
    const QString id = r.field(jf::id);
    dropFileChecks();
    sql(QStringLiteral("UPDATE journal SET place = '漢字', what = repeat('ж', 300)"));

    const RecordEdit shown = recordEdit(mine.table(), 0, QDate(2024, 6, 1));
    RecordEdit edited = shown;
    edited.number = QStringLiteral("1а");
    ASSERT_TRUE(test::done(mine.edit(id, edited, shown)));
    EXPECT_EQ(sql(QStringLiteral("SELECT number || '|' || place || '|' || char_length(what) FROM journal")),
              QStringLiteral("1а|漢字|300"));
}

// server -> folder when a value would read as the file's end mark (the checks dropped):
// nothing is written, and the record is named.
TEST_F(ServerJournalTest, ACopyToAFolderNeverWritesAFileThatReadsBackDifferently) {
    ServerJournal journal(conninfo);
    ASSERT_TRUE(test::done(journal.open()));
    dropFileChecks();
    bool ok = false;
    sql(QStringLiteral("INSERT INTO journal (record_id, place) VALUES ('R1', ''), ('R2', ''), "
                       "('R3', U&'\\0007\\0006abcd'), ('R4', ''), ('R5', ''), ('R6', '')"),
        &ok);
    ASSERT_TRUE(ok);
    const QString to = sandbox.path() + QStringLiteral("/to/");
    QDir().mkpath(to);
    const test::CliRun r = test::runZvq({"journal", "copy", "--from", conninfo, "--to", to});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"запись R3")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(to + QStringLiteral("Journal.dat")));
}

// The answer to the copy's commit is lost (the server waits for a standby that never comes):
// the copy looks and finds every record there.
TEST_F(ServerJournalTest, ACopyWhoseCommitAnswerIsLostIsSettled) {
    ServerJournal journal(conninfo);
    ASSERT_TRUE(test::done(journal.open()));
    const auto standby = [&](const QString& names) {
        bool ok = false;
        sql(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = '%1'").arg(names), &ok);
        ASSERT_TRUE(ok);
        sql(QStringLiteral("SELECT pg_reload_conf()"));
        QDeadlineTimer limit(30000);
        while (sql(QStringLiteral("SHOW synchronous_standby_names")) != names && !limit.hasExpired())
            QThread::yieldCurrentThread();
    };
    standby(QStringLiteral("never"));
    JournalTable records;
    records.append(test::journalRecord().number(u"1").id(u"C1"));
    records.append(test::journalRecord().number(u"2").id(u"C2"));
    journal.setTimeout(std::chrono::milliseconds(1000)); // the limit, shortened for the test
    ServerJournal::AppendRefusal refusal;
    const JournalAnswer result = journal.appendAll(records, false, &refusal);
    standby(QString());
    EXPECT_TRUE(test::done(result));
    EXPECT_EQ(rowsOnServer(), 2);
}

// libpq quotes the connection string it cannot read; a password in it never reaches a
// message, and a password the server refuses is called that.
TEST_F(ServerJournalTest, MessagesNeverShowAPassword) {
    for (const char* malformed : {"postgresql://ivanov:Tajna77@[::1/journal",
                                  "postgresql://ivanov:Tajna77%zz@db.local/journal",
                                  "host=db.local password='Tajna77 dbname=x",
                                  "host=db.local password=my Tajna77 dbname=x",
                                  "host=db.local sslpassword=my Tajna77 dbname=x"}) {
        const QString problem = ServerJournal::conninfoProblem(QString::fromUtf8(malformed));
        EXPECT_FALSE(problem.isEmpty()) << malformed;
        EXPECT_FALSE(problem.contains(u"Tajna77")) << problem.toStdString();
    }
    // Hidden where it stands on its own, not inside the words of the message.
    const struct {
        const char* text;
        const char* conninfo;
        const char* shown;
    } redactions[] = {
        {"connection failed: on", "host=x password=on", "connection failed: ***"},
        {"missing \"=\" after \"Tajna77\" in connection info string", "host=x password=my Tajna77",
         "missing \"=\" after \"***\" in connection info string"},
        {"bad key: 'Tajna77'", "host=x sslpassword='Tajna77'", "bad key: '***'"},
    };
    for (const auto& r : redactions)
        EXPECT_EQ(withoutPasswords(QString::fromUtf8(r.text), r.conninfo), QString::fromUtf8(r.shown)) << r.text;
    // One libpq took from a service file.
    const QString services = sandbox.write(QStringLiteral("services.conf"),
                                           "[journal]\nhost=/nonexistent-Tajna77\npassword=Tajna77\n");
    qputenv("PGSERVICEFILE", services.toUtf8());
    ServerJournal serviced(QStringLiteral("service=journal dbname=x"));
    const JournalAnswer failed = serviced.open();
    qunsetenv("PGSERVICEFILE");
    EXPECT_FALSE(failed.done());
    EXPECT_FALSE(failed.reason.contains(u"Tajna77")) << failed.reason.toStdString();
    ASSERT_TRUE(postgres().addPasswordUser(QStringLiteral("keeper"), QStringLiteral("Tajna77")));
    ServerJournal journal(conninfo + QStringLiteral(" user=keeper"));
    journal.setPassword("Wrong-Tajna");
    const JournalAnswer opened = journal.open();
    EXPECT_FALSE(opened.done());
    EXPECT_TRUE(opened.reason.startsWith(u"Сервер журнала не принял пароль")) << opened.reason.toStdString();
    EXPECT_FALSE(opened.reason.contains(u"Wrong-Tajna"));
    EXPECT_TRUE(journal.needsPassword());
}

// The grants the README names are the ones needed, and a missing one is named in the message.
TEST_F(ServerJournalTest, AMissingGrantIsNamed) {
    {
        ServerJournal owner(conninfo);
        ASSERT_TRUE(test::done(owner.open()));
    }
    const QString reader = database + QStringLiteral("_reader");
    const QString writer = database + QStringLiteral("_writer");
    bool ok = false;
    sql(QStringLiteral("CREATE ROLE %1 LOGIN; CREATE ROLE %2 LOGIN; "
                       "GRANT SELECT ON journal_schema, journal, journal_instance, journal_deleted TO %1, %2; "
                       "GRANT INSERT, UPDATE, DELETE ON journal TO %2; GRANT INSERT ON journal_deleted TO %2")
            .arg(reader, writer),
        &ok);
    ASSERT_TRUE(ok);
    JournalRecord r = test::journalRecord().number(u"1");

    ServerJournal readOnly(conninfo + QStringLiteral(" user=") + reader);
    ASSERT_TRUE(test::done(readOnly.open()));
    const JournalAnswer added = readOnly.add(r);
    EXPECT_FALSE(added.done());
    EXPECT_TRUE(added.reason.contains(u"permission denied for table journal")) << added.reason.toStdString();

    ServerJournal writing(conninfo + QStringLiteral(" user=") + writer);
    ASSERT_TRUE(test::done(writing.open()));
    const JournalAnswer unwritten = writing.add(r);
    EXPECT_FALSE(unwritten.done());
    EXPECT_TRUE(unwritten.reason.contains(u"journal_position_seq")) << unwritten.reason.toStdString();
    sql(QStringLiteral("GRANT USAGE ON SEQUENCE journal_position_seq TO %1").arg(writer), &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(test::done(writing.add(r)));
    const RecordEdit shown = recordEdit(writing.table(), 0, QDate(2024, 6, 1));
    RecordEdit edited = shown;
    edited.number = QStringLiteral("2");
    EXPECT_TRUE(test::done(writing.edit(r.field(jf::id), edited, shown)));
    EXPECT_TRUE(test::done(writing.remove(r.field(jf::id))));
}

// A socket on the loopback that takes what comes and never answers: a TCP listener whose
// connections wait in its backlog, or a UDP socket whose datagrams nobody reads.
class SilentSocket {
public:
    SilentSocket(int type, quint16 port) : fd_(::socket(AF_INET, type, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        socklen_t size = sizeof a;
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                 (type != SOCK_STREAM || ::listen(fd_, 16) == 0) &&
                 ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0;
        port_ = ntohs(a.sin_port);
    }
    ~SilentSocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool bound() const { return bound_; }
    quint16 port() const { return port_; }
    // A connection came and waits in the backlog (TCP), within `limit`.
    bool connectionWaits(std::chrono::milliseconds limit) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, int(limit.count())) == 1;
    }

private:
    int fd_;
    bool bound_ = false;
    quint16 port_ = 0;
};

TEST(ServerConnectTimeout, IsCountedAsLibpqCountsIt) {
    using std::chrono::milliseconds;
    const milliseconds fallback{8640};
    const struct {
        const char* value;
        milliseconds limit;
    } cases[] = {{"", fallback}, {"0", fallback}, {"-3", fallback}, {"soon", fallback},
                 {"1", milliseconds(2000)}, {"5", milliseconds(5000)}, {" 30 ", milliseconds(30000)}};
    for (const auto& c : cases)
        EXPECT_EQ(PgConnection::attemptLimit(c.value, fallback), c.limit) << c.value;
}

// host=A,B with A silent: A gets its time, then B is used, as libpq does it.
TEST_F(ServerJournalTest, ASilentFirstHostLeavesTheNextOneTried) {
    // Connections wait in the backlog and are never answered.
    const SilentSocket silent(SOCK_STREAM, 0);
    ASSERT_TRUE(silent.bound());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("host=(\\S+) port=(\\d+)")).match(conninfo);
    ASSERT_TRUE(m.hasMatch());
    const QString rest = QStringLiteral(" user=postgres dbname=") + database;

    ServerJournal alone(QStringLiteral("host=127.0.0.1 port=%1").arg(silent.port()) + rest);
    // The limit, shortened for the test; long enough for a loaded machine's statements.
    alone.setTimeout(std::chrono::milliseconds(1000));
    const JournalAnswer opened = alone.open();
    EXPECT_FALSE(opened.done());
    EXPECT_TRUE(opened.reason.contains(u"не ответил вовремя")) << opened.reason.toStdString();

    ServerJournal second(QStringLiteral("host=127.0.0.1,%1 port=%2,%3").arg(m.captured(1)).arg(silent.port()).arg(m.captured(2)) + rest);
    second.setTimeout(std::chrono::milliseconds(1000));
    ASSERT_TRUE(test::done(second.open()));
    JournalRecord r = test::journalRecord().number(u"1");
    EXPECT_TRUE(test::done(second.add(r)));
}

// A name server that never answers: the look-up is part of the connection attempt and is
// given up with it (connect_timeout=2), not after the resolver's own 30 s.
TEST_F(ServerJournalTest, ASilentNameServerIsGivenUpWithTheAttempt) {
    const SilentSocket dns(SOCK_DGRAM, 53);
    ASSERT_TRUE(dns.bound()) << "port 53 of the loopback is taken";
    const QString resolv = sandbox.write(QStringLiteral("resolv.conf"),
                                         "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
    QProcess zvq;
    zvq.start(QStringLiteral("unshare"),
              {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount --bind \"$0\" /etc/resolv.conf && exec \"$1\" journal list --db \"$2\""),
               resolv, QStringLiteral(ZVQ_BIN_DIR "/zvq"),
               QStringLiteral("host=journal.example connect_timeout=2 user=postgres dbname=x")});
    ASSERT_TRUE(zvq.waitForFinished(20000)) << "still waiting for the name server";
    EXPECT_EQ(zvq.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(zvq.readAllStandardError()).contains(u"имя journal.example не найдено вовремя"));
}

// A server that stays away is asked again less and less often, while the journal says
// since when it is out of reach and refuses changes; the attempts run on the journal's own
// thread, so the window goes on meanwhile.
TEST_F(ServerJournalTest, AFollowedServerThatStaysAwayIsAskedLessOftenAndCaughtUpWith) {
    const SilentSocket silent(SOCK_STREAM, 0);
    ASSERT_TRUE(silent.bound());
    const QString nowhere = QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=x").arg(silent.port());
    {
        const ServerLink::Handle link = ServerLink::open(nowhere.toUtf8());
        link->setTimeout(std::chrono::milliseconds(50)); // the limit, shortened for the test
        link->setReconnectInterval(std::chrono::milliseconds(100));
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> failed;
        QObject here; // the link emits on its own thread: taken up on this one
        QObject::connect(link.get(), &ServerLink::catchUpFailed, &here, [&] { failed.push_back(clock.elapsed()); });
        link->follow({}, {}, 0);
        QDeadlineTimer limit(20000);
        while (failed.size() < 5 && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(failed.size(), 5u);
        // A coarse timer may fire a little early.
        for (size_t i = 1; i < failed.size(); ++i)
            EXPECT_GE(failed[i] - failed[i - 1], 90 << (i - 1)) << "pause " << i;
    }
    ServerJournal away(nowhere);
    away.setFollowing(true);
    away.setTimeout(std::chrono::milliseconds(50));
    ASSERT_TRUE(test::done(away.open()));
    EXPECT_TRUE(away.loading());
    QDeadlineTimer limit(20000);
    while (away.unreachableSince().isNull() && !limit.hasExpired())
        QSignalSpy(&away, &ServerJournal::reachabilityChanged).wait(100);
    EXPECT_FALSE(away.unreachableSince().isNull());
    JournalRecord r = test::journalRecord().number(u"1");
    EXPECT_EQ(away.add(r).kind, JournalAnswer::Kind::Refused);
}

// Closing the window, or choosing another server in the settings, while the journal's link
// waits for a server that never answers: both return at once, and the link's thread ends
// soon after instead of after the connection's time.
TEST_F(ServerJournalTest, GivingUpAServerNeverWaitsForIt) {
    const struct {
        const char* what;
        std::function<void(std::unique_ptr<JournalSession>&)> giveUp;
    } cases[] = {
        {"closing", [](std::unique_ptr<JournalSession>& s) { s.reset(); }},
        {"another server", [&](std::unique_ptr<JournalSession>& s) { s->setServer(conninfo); }},
    };
    for (const auto& c : cases) {
        const SilentSocket silent(SOCK_STREAM, 0);
        ASSERT_TRUE(silent.bound());
        const QString nowhere =
            QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=x").arg(silent.port());
        auto session = std::make_unique<JournalSession>();
        ASSERT_EQ(session->setServer(nowhere), QString());
        session->server()->setTimeout(std::chrono::seconds(60));
        ASSERT_EQ(session->open(), JournalOutcome::Done);
        ASSERT_TRUE(silent.connectionWaits(std::chrono::seconds(20))) << c.what;
        QElapsedTimer clock;
        clock.start();
        c.giveUp(session);
        // Far below the connection's 60 s, with room for a loaded machine.
        EXPECT_LT(clock.elapsed(), 5000) << c.what;
        EXPECT_TRUE(ServerLink::waitForEndedLinks(std::chrono::seconds(5))) << c.what;
    }
}

// A workstation keeps its copy of the journal: the next run shows it at once, also with the
// server down (changes refused until it is back, saying how old the copy is, then caught
// up); a copy that does not read back whole is not trusted.
TEST_F(ServerJournalTest, TheNextRunShowsTheCopyEvenWithTheServerDown) {
    const QDateTime written(QDate(2026, 12, 12), QTime(14, 5, 30));
    const QDateTime nextRun(QDate(2026, 12, 15), QTime(8, 0, 0));
    const auto following = [&](const QDateTime& now = {}) {
        auto j = std::make_unique<ServerJournal>(conninfo);
        j->setFollowing(true);
        j->setReconnectInterval(std::chrono::milliseconds(0));
        if (now.isValid())
            j->setClock([now] { return now; });
        return j;
    };
    {
        std::unique_ptr<ServerJournal> first = following(written);
        ASSERT_TRUE(test::done(first->open()));
        ASSERT_TRUE(test::loaded(*first));
        JournalRecord r = test::journalRecord().number(u"7");
        ASSERT_TRUE(test::done(first->add(r)));
    } // the copy is written as it closes

    ASSERT_TRUE(postgres().stop());
    {
        std::unique_ptr<ServerJournal> again = following(nextRun);
        ASSERT_TRUE(test::done(again->open()));
        EXPECT_FALSE(again->loading());
        ASSERT_EQ(again->table().count(), 1);
        EXPECT_EQ(again->table().field(0, jf::number), QStringLiteral("7"));
        QDeadlineTimer limit(20000);
        while (again->unreachableSince().isNull() && !limit.hasExpired())
            QSignalSpy(again.get(), &ServerJournal::reachabilityChanged).wait(100);
        JournalRecord r = test::journalRecord().number(u"8");
        const JournalAnswer refused = again->add(r);
        EXPECT_EQ(refused.kind, JournalAnswer::Kind::Refused);
        EXPECT_EQ(refused.reason, QStringLiteral("Нет связи с сервером журнала с 15.12.2026 08:00:00; журнал "
                                                 "показан на 12.12.26 14:05.\r\nНаряд не добавлен в журнал."));
        EXPECT_EQ(again->table().count(), 1);

        ASSERT_TRUE(postgres().start()) << postgres().error().toStdString();
        sql(QStringLiteral("INSERT INTO journal (record_id, number) VALUES ('BYSQL', '9')"));
        ASSERT_TRUE(test::loaded(*again));
        QDeadlineTimer caught(20000);
        while (again->table().count() != 2 && !caught.hasExpired())
            QSignalSpy(again.get(), &ServerJournal::changed).wait(100);
        ASSERT_EQ(again->table().count(), 2);
        EXPECT_EQ(again->table().field(1, jf::number), QStringLiteral("9"));
    }

    // Damaged anywhere: read from the server whole instead.
    QFile copy(journalCopyPath(readJournalCopyAddress(journalCopyAddressPath(conninfo.toUtf8()))));
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    ASSERT_TRUE(copy.seek(copy.size() / 2));
    ASSERT_TRUE(copy.putChar('\x5a'));
    copy.close();
    std::unique_ptr<ServerJournal> rebuilt = following();
    ASSERT_TRUE(test::done(rebuilt->open()));
    EXPECT_TRUE(rebuilt->loading());
    EXPECT_EQ(rebuilt->table().count(), 0);
    ASSERT_TRUE(test::loaded(*rebuilt));
    EXPECT_EQ(rebuilt->table().count(), 2);
}

// A link that goes silent without closing, as a connection a firewall between offices
// forgot: the view says the server is out of reach within the listener's check and the
// time-out, and catches up with what was written meanwhile once the link carries again.
TEST_F(ServerJournalTest, ALinkThatGoesSilentIsNoticedAndCaughtUpWith) {
    test::ThrottledLink link(conninfo, 50000000);
    ASSERT_FALSE(link.conninfo().isEmpty());
    ServerJournal journal(link.conninfo());
    journal.setFollowing(true);
    // Shortened for the test; long enough for a loaded machine's statements.
    journal.setTimeout(std::chrono::milliseconds(1000));
    journal.setReconnectInterval(std::chrono::milliseconds(100));
    journal.setListenerCheckInterval(std::chrono::milliseconds(200));
    ASSERT_TRUE(test::done(journal.open()));
    ASSERT_TRUE(test::loaded(journal));

    link.setSilent(true);
    QDeadlineTimer limit(20000);
    while (journal.unreachableSince().isNull() && !limit.hasExpired())
        QSignalSpy(&journal, &ServerJournal::reachabilityChanged).wait(100);
    ASSERT_FALSE(journal.unreachableSince().isNull()) << "the silence was not noticed";

    sql(QStringLiteral("INSERT INTO journal (record_id, number) VALUES ('AWAY', '1')"));
    link.setSilent(false);
    ASSERT_TRUE(test::loaded(journal));
    QDeadlineTimer caught(20000);
    while (journal.table().count() != 1 && !caught.hasExpired())
        QSignalSpy(&journal, &ServerJournal::changed).wait(100);
    ASSERT_EQ(journal.table().count(), 1);
    EXPECT_EQ(journal.table().field(0, jf::id), QStringLiteral("AWAY"));
}

// Each catch-up has its own cancel. A whole load asked for while the link is busy with
// another, and cancelled before it runs, never runs, while the one under way finishes; a
// cancel that comes when its catch-up is over leaves the catch-up an announcement asked for
// to run.
TEST_F(ServerJournalTest, ACancelEndsItsOwnLoadOnly) {
    JournalTable records;
    for (int i = 0; i < 2000; ++i)
        records.append(test::journalRecord().number(QString::number(i)).what(QString(200, u'ж')).id(
            QStringLiteral("S%1").arg(i)));
    {
        ServerJournal filler(conninfo);
        ServerJournal::AppendRefusal refusal;
        ASSERT_TRUE(test::done(filler.appendAll(records, false, &refusal)));
    }
    // About 2 MB on the wire at 400 kB/s: the first load takes seconds.
    const test::ThrottledLink slow(conninfo, 400000);
    ASSERT_FALSE(slow.conninfo().isEmpty());
    const ServerLink::Handle link = ServerLink::open(slow.conninfo().toUtf8());
    link->setTimeout(std::chrono::milliseconds(2000));
    QObject here; // the link emits on its own thread: taken up on this one
    std::vector<std::shared_ptr<const ServerSync>> syncs;
    std::vector<JournalAnswer> failures;
    QSet<quint64> loads;
    QObject::connect(link.get(), &ServerLink::synced, &here, [&](std::shared_ptr<const ServerSync> s) { syncs.push_back(s); });
    QObject::connect(link.get(), &ServerLink::catchUpFailed, &here, [&](JournalAnswer a) { failures.push_back(a); });
    QObject::connect(link.get(), &ServerLink::loading, &here, [&](qint64, qint64, quint64 g) { loads.insert(g); });
    const auto until = [](const std::function<bool()>& done) {
        QDeadlineTimer limit(30000);
        while (!done() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };

    const quint64 first = link->follow({}, {}, 0);
    ASSERT_TRUE(until([&] { return loads.contains(first); }));
    const quint64 second = link->catchUpNow(true);
    link->cancelLoad(second);
    ASSERT_TRUE(until([&] { return syncs.size() == 1 && failures.size() == 1; }));
    EXPECT_TRUE(syncs[0]->whole);
    EXPECT_EQ(syncs[0]->rows.table.count(), records.count());
    EXPECT_EQ(failures[0].kind, JournalAnswer::Kind::Cancelled);
    EXPECT_EQ(loads, QSet<quint64>{first}) << "the cancelled load ran";

    const quint64 third = link->catchUpNow(false);
    ASSERT_TRUE(until([&] { return syncs.size() == 2; }));
    sql(QStringLiteral("INSERT INTO journal (record_id, number) VALUES ('ANNOUNCED', '1')"));
    link->cancelLoad(third);
    ASSERT_TRUE(until([&] { return syncs.size() == 3; })) << "the announcement's catch-up was cancelled";
    ASSERT_EQ(syncs[2]->rows.table.count(), 1);
    EXPECT_EQ(syncs[2]->rows.table.field(0, jf::id), QStringLiteral("ANNOUNCED"));
    EXPECT_EQ(failures.size(), 1u);
}

// A journal moved by dump and restore into another cluster that answers at the same
// address, and changed there: a view that ran through the move, and one opened afterwards
// from the copy of the old cluster, both come to show exactly the new cluster's records.
// The new cluster's transactions are taken past the old one's, so that the marks alone
// would not show the move.
TEST_F(ServerJournalTest, AJournalMovedToAnotherClusterIsReadAnew) {
    test::PrivatePostgres moved;
    ASSERT_EQ(moved.error(), QString());
    // One address, as a server name is: a socket folder of the test's whose socket leads to
    // one cluster or the other.
    const QString folder = sandbox.path() + QStringLiteral("/address");
    QDir().mkpath(folder);
    const auto pointAt = [&](const QString& target) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("host=(\\S+) port=(\\d+)")).match(target);
        ASSERT_TRUE(m.hasMatch());
        QFile::remove(folder + QStringLiteral("/.s.PGSQL.5432"));
        ASSERT_TRUE(QFile::link(m.captured(1) + QStringLiteral("/.s.PGSQL.") + m.captured(2),
                                folder + QStringLiteral("/.s.PGSQL.5432")));
    };
    const QString address = QStringLiteral("host=%1 port=5432 user=postgres dbname=%2").arg(folder, database);
    const auto following = [&] {
        auto j = std::make_unique<ServerJournal>(address);
        j->setFollowing(true);
        j->setReconnectInterval(std::chrono::milliseconds(0));
        return j;
    };
    const auto records = [](const JournalTable& t) {
        QStringList out;
        for (qsizetype i = 0; i < t.count(); ++i)
            out << t.field(i, jf::id) + u':' + t.field(i, jf::number);
        return out.join(u',').toStdString();
    };
    pointAt(conninfo);
    // The old cluster's marks well past where a new cluster's first transactions are.
    burnTransactions(postgres(), 3000);
    std::unique_ptr<ServerJournal> running = following();
    ASSERT_TRUE(test::done(running->open()));
    ASSERT_TRUE(test::loaded(*running));
    for (const char16_t* number : {u"1", u"2", u"3"}) {
        JournalRecord r = test::journalRecord().number(number);
        ASSERT_TRUE(test::done(running->add(r)));
    }
    {
        std::unique_ptr<ServerJournal> closed = following();
        ASSERT_TRUE(test::done(closed->open()));
        ASSERT_TRUE(test::loaded(*closed));
    } // its copy is written as it closes

    moved.createDatabase(database);
    QProcess dump;
    dump.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                      QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump -d \"$0\" | "
                                                     "/usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 -d \"$1\""),
                                      conninfo, moved.conninfo(database)});
    ASSERT_TRUE(dump.waitForFinished(60000));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    const qint64 oldNext = sql(QStringLiteral("SELECT pg_snapshot_xmax(pg_current_snapshot())")).toLongLong();
    bool ok = false;
    moved.query(database,
                QStringLiteral("INSERT INTO journal (record_id, number) VALUES ('NEW', '4'); "
                               "DELETE FROM journal WHERE number = '1'; "
                               "UPDATE journal SET number = '2а', version = version + 1 WHERE number = '2'"),
                &ok);
    ASSERT_TRUE(ok);
    burnTransactions(moved, oldNext + 100);
    const std::string expected = moved.query(database, QStringLiteral("SELECT string_agg(record_id || ':' || number, "
                                                                      "',' ORDER BY position) FROM journal"))
                                     .toStdString();
    ASSERT_EQ(std::count(expected.begin(), expected.end(), ','), 2);

    pointAt(moved.conninfo(database));
    // The running view's connections still reach the old cluster: they break as they
    // would when its server stops for the move.
    sql(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    QDeadlineTimer limit(30000);
    while (records(running->table()) != expected && !limit.hasExpired())
        QSignalSpy(running.get(), &ServerJournal::changed).wait(200);
    EXPECT_EQ(records(running->table()), expected) << "the view that ran through the move";

    std::unique_ptr<ServerJournal> after = following();
    ASSERT_TRUE(test::done(after->open()));
    ASSERT_TRUE(test::loaded(*after));
    QDeadlineTimer caught(30000);
    while (records(after->table()) != expected && !caught.hasExpired())
        QSignalSpy(after.get(), &ServerJournal::changed).wait(200);
    EXPECT_EQ(records(after->table()), expected) << "the view opened from the old cluster's copy";
}

// Through a slow link the whole load goes on as long as bytes keep coming, saying how far
// it is; it can be cancelled, and loaded again.
TEST_F(ServerJournalTest, ALoadThroughASlowLinkShowsProgressAndCanBeCancelled) {
    JournalTable records;
    for (int i = 0; i < 2000; ++i)
        records.append(test::journalRecord()
                           .number(QString::number(i))
                           .what(QString(200, u'ж'))
                           .id(QStringLiteral("S%1").arg(i)));
    {
        ServerJournal filler(conninfo);
        ServerJournal::AppendRefusal refusal;
        ASSERT_TRUE(test::done(filler.appendAll(records, false, &refusal)));
    }
    // About 2 MB on the wire at 400 kB/s.
    const test::ThrottledLink link(conninfo, 400000);
    ASSERT_FALSE(link.conninfo().isEmpty());

    ServerJournal journal(link.conninfo());
    journal.setFollowing(true);
    journal.setTimeout(std::chrono::milliseconds(2000)); // each wait, not the whole load
    QSignalSpy progress(&journal, &ServerJournal::loadProgress);
    ASSERT_TRUE(test::done(journal.open()));
    EXPECT_TRUE(journal.loading());
    QDeadlineTimer limit(20000);
    while (progress.count() < 3 && !limit.hasExpired())
        progress.wait(200);
    ASSERT_GE(progress.count(), 3);
    EXPECT_LT(progress.at(0).at(0).toLongLong(), progress.at(2).at(0).toLongLong());
    EXPECT_GT(progress.at(0).at(1).toLongLong(), 0); // the size expected
    journal.cancelLoad();
    while (journal.loading() && !limit.hasExpired())
        QSignalSpy(&journal, &ServerJournal::loadingChanged).wait(200);
    EXPECT_FALSE(journal.loading());
    EXPECT_EQ(journal.table().count(), 0);
    EXPECT_TRUE(journal.unreachableSince().isNull());

    ASSERT_TRUE(test::done(journal.reload()));
    EXPECT_TRUE(journal.loading());
    ASSERT_TRUE(test::loaded(journal));
    EXPECT_EQ(journal.table().count(), records.count());
    EXPECT_EQ(firstDifferentRecord(journal.table(), records), -1);
}

} // namespace
