// Several processes share one journal, as workstations share it over a network folder.
// The processes are this test program itself, started again as a writer (see runWriter).
#include "core/journal/journalstore.h"

#include "support/journalrecords.h"
#include "support/sandbox.h"
#include "support/sharedfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <unistd.h>

using namespace zvq;

namespace {

const char* const kDirVar = "ZVQ_JOURNAL_WRITER_DIR";
const char* const kNameVar = "ZVQ_JOURNAL_WRITER_NAME";
const char* const kCountVar = "ZVQ_JOURNAL_WRITER_COUNT";
const char* const kAddVar = "ZVQ_JOURNAL_WRITER_ADDS";

// A writer adds records "NAME-0", "NAME-1"... (COUNT of them, or until it is killed) and
// reports each on standard output once its write is complete. It adds by rewriting the
// journal, or with ADDS set as the program's add does, in place; then it goes on after an
// add that did not go through, reporting "failed NAME-n" or "unknown NAME-n" with the
// reason.
int runWriter() {
    Journal journal(qEnvironmentVariable(kDirVar) + u'/');
    const QString name = qEnvironmentVariable(kNameVar);
    const int count = qEnvironmentVariableIntValue(kCountVar);
    const bool inPlace = qEnvironmentVariableIsSet(kAddVar);
    for (int n = 0; count == 0 || n < count; ++n) {
        const QString number = name + u'-' + QString::number(n);
        const JournalRecord record = test::journalRecord().number(number).id(Journal::newRecordId());
        const JournalResult r = inPlace ? journal.append(record) : journal.update([&](JournalTable& t) {
            t.append(record);
            return true;
        });
        QString line = number;
        if (r == JournalResult::Unknown)
            line = QStringLiteral("unknown ") + number + u' ' + journal.reason().simplified();
        else if (r != JournalResult::Done)
            line = QStringLiteral("failed ") + number + u' ' + journal.reason().simplified();
        const QByteArray bytes = line.toUtf8() + '\n';
        if (::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
            (r != JournalResult::Done && !inPlace))
            return 2;
    }
    return 0;
}

// Runs before main() when the program was started as a writer, so that it never starts
// the test framework or a GUI application.
[[maybe_unused]] const bool kWriter = [] {
    if (qEnvironmentVariableIsSet(kDirVar))
        std::_Exit(runWriter());
    return false;
}();

enum class Adds { Rewrite, InPlace };

std::unique_ptr<QProcess> startWriter(const QString& dir, const QString& name, int count,
                                      Adds adds = Adds::Rewrite) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDirVar), dir);
    env.insert(QString::fromLatin1(kNameVar), name);
    env.insert(QString::fromLatin1(kCountVar), QString::number(count));
    if (adds == Adds::InPlace)
        env.insert(QString::fromLatin1(kAddVar), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

// What may follow the end mark: the zero tail of a file written whole, or anything (an
// addition in place writes its record after the end mark before joining it).
enum class Tail { Zeros, Any };

// The records of a journal file as a reader sees it: complete records, the terminator and
// (Tail::Zeros) 99 to 3,096 zero bytes, or no bytes at all. Empty when it is not.
std::optional<QStringList> wholeJournal(const QByteArray& b, Tail after = Tail::Zeros) {
    QStringList numbers;
    qsizetype p = 0;
    for (int k = 0;; k = (k + 1) % kJournalFields) {
        if (p >= b.size())
            return b.isEmpty() ? std::optional(numbers) : std::nullopt;
        if (k == 0 && b.mid(p, 3) == QByteArray("\x06\x07\x06", 3))
            break;
        const int len = static_cast<unsigned char>(b[p]);
        if (p + 1 + len > b.size())
            return std::nullopt;
        if (k == jf::number)
            numbers << QString::fromLatin1(b.mid(p + 1, len));
        p += 1 + len;
    }
    const QByteArray tail = b.mid(p + 3);
    if (after == Tail::Any)
        return numbers;
    if (tail.size() < 99 || tail.size() > 3096 || tail.count('\0') != tail.size())
        return std::nullopt;
    return numbers;
}

std::map<QString, int> tally(const QStringList& numbers) {
    std::map<QString, int> m;
    for (const QString& n : numbers)
        ++m[n];
    return m;
}

void collect(QProcess& p, QStringList& reported) {
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            reported << QString::fromUtf8(line);
}

} // namespace

TEST(JournalSharing, WritersAddingAtOnceAllKeepTheirRecords) {
    test::Sandbox sandbox;
    const QString dir = sandbox.path();
    constexpr int kWriters = 4;
    constexpr int kEach = 40;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(startWriter(dir, QStringLiteral("w%1").arg(w), kEach));
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }

    const auto numbers = wholeJournal(test::readAll(dir + QStringLiteral("/Journal.dat")));
    ASSERT_TRUE(numbers);
    ASSERT_EQ(numbers->size(), kWriters * kEach);
    const auto counts = tally(*numbers);
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kEach; ++n)
            EXPECT_EQ(counts.count(QStringLiteral("w%1-%2").arg(w).arg(n)), 1u) << w << "-" << n;
}

// Writers are killed at random moments. Every time, the journal is a whole file that
// holds every record whose write was reported complete, and no record twice.
TEST(JournalSharing, KilledWritersNeverCostACompletedWrite) {
    test::Sandbox sandbox;
    const QString dir = sandbox.path();
    const QString path = dir + QStringLiteral("/Journal.dat");
    QRandomGenerator rng(2024);
    constexpr int kWriters = 3;
    std::vector<std::unique_ptr<QProcess>> writers;
    int started = 0;
    for (; started < kWriters; ++started)
        writers.push_back(startWriter(dir, QStringLiteral("k%1").arg(started), 0));

    QStringList reported;
    int kills = 0;
    QElapsedTimer clock;
    clock.start();
    // As many rounds as it takes for enough kills and enough completed writes, however
    // fast the writers start on this machine (a sanitizer build starts them slowly); the
    // clock only stops a run that makes no progress at all.
    while (kills < 30 || reported.size() < 20) {
        ASSERT_LT(clock.elapsed(), 180000) << "the writers made no progress";
        QElapsedTimer pause;
        pause.start();
        const int wait = 5 + int(rng.bounded(60));
        while (pause.elapsed() < wait)
            for (auto& p : writers) {
                p->waitForReadyRead(1);
                collect(*p, reported);
            }
        auto& victim = writers[rng.bounded(quint32(kWriters))];
        victim->kill();
        ASSERT_TRUE(victim->waitForFinished(10000));
        collect(*victim, reported);
        ASSERT_FALSE(reported.contains(QStringLiteral("failed")));
        ++kills;

        if (QFile::exists(path)) {
            const auto numbers = wholeJournal(test::readAll(path));
            ASSERT_TRUE(numbers) << "after kill " << kills;
            const auto counts = tally(*numbers);
            for (const auto& [number, times] : counts)
                ASSERT_EQ(times, 1) << number.toStdString();
            for (const QString& r : reported)
                ASSERT_EQ(counts.count(r), 1u) << r.toStdString() << " lost after kill " << kills;
        }
        victim = startWriter(dir, QStringLiteral("k%1").arg(started++), 0);
    }
    for (auto& p : writers) {
        p->kill();
        ASSERT_TRUE(p->waitForFinished(10000));
        collect(*p, reported);
        ++kills;
    }

    Journal journal(dir + u'/');
    ASSERT_EQ(journal.readFile(), JournalResult::Done);
    const auto numbers = wholeJournal(test::readAll(path));
    ASSERT_TRUE(numbers);
    const auto counts = tally(*numbers);
    for (const QString& r : reported)
        EXPECT_EQ(counts.count(r), 1u) << r.toStdString();
    // A writer killed between its write and its report leaves one unreported record.
    EXPECT_LE(numbers->size(), reported.size() + kills);
    std::printf("%d kills, %lld records\n", kills, static_cast<long long>(numbers->size()));
}

namespace {

// The lines a writer reported: its records added, and those it said were not.
struct Reports {
    QStringList done;
    QStringList notDone; // "failed NAME-n reason" or "unknown NAME-n reason"
    void take(const QStringList& lines) {
        for (const QString& l : lines)
            (l.startsWith(QStringLiteral("failed ")) || l.startsWith(QStringLiteral("unknown ")) ? notDone : done) << l;
    }
};

// A shared folder for the test, or why there is none: without root there is no private
// sshd to mount, which only a run as an ordinary user may skip.
#define TAKE_SHARED_FOLDER(share, workstations)                                                    \
    test::SharedFolder share(workstations);                                                        \
    if (!share.error().isEmpty()) {                                                                \
        if (::geteuid() != 0)                                                                      \
            GTEST_SKIP() << share.error().toStdString();                                           \
        FAIL() << share.error().toStdString();                                                     \
    }

} // namespace

// Two workstations on one network folder whose advisory locks do not reach each other
// (two sshfs mounts of one folder), adding 100 permits each as the program adds them while
// a third lists the journal: every add said done is in the journal once, every other add
// was said, and whenever the lister looks the journal reads whole. The lister follows the
// changes as the window does, reading only what was added, and ends with what a fresh
// read of the file gives.
TEST(JournalOnAShare, TwoWorkstationsAddingAtOnceLoseNothing) {
    TAKE_SHARED_FOLDER(share, 3)
    constexpr int kEach = 100;
    std::vector<std::unique_ptr<QProcess>> writers;
    writers.push_back(startWriter(share.workstation(0), QStringLiteral("a"), kEach, Adds::InPlace));
    writers.push_back(startWriter(share.workstation(1), QStringLiteral("b"), kEach, Adds::InPlace));

    Journal lister(share.workstation(2));
    int looks = 0;
    const auto running = [&] {
        return std::any_of(writers.begin(), writers.end(),
                           [](const auto& p) { return p->state() != QProcess::NotRunning; });
    };
    QElapsedTimer clock;
    clock.start();
    while (running()) {
        ASSERT_LT(clock.elapsed(), 240000) << "the writers did not finish";
        const QByteArray bytes = test::readAll(share.workstation(2) + QStringLiteral("Journal.dat"));
        const auto numbers = wholeJournal(bytes, Tail::Any);
        ASSERT_TRUE(numbers) << "look " << looks;
        for (const auto& [number, times] : tally(*numbers))
            ASSERT_EQ(times, 1) << number.toStdString();
        const JournalResult r = lister.reload();
        ASSERT_TRUE(r == JournalResult::Done || r == JournalResult::Unchanged || r == JournalResult::Missing);
        ++looks;
        for (auto& p : writers)
            p->waitForFinished(20);
    }
    Reports reports;
    for (auto& p : writers) {
        EXPECT_EQ(p->exitCode(), 0);
        QStringList lines;
        collect(*p, lines);
        reports.take(lines);
    }
    const auto numbers = wholeJournal(test::readAll(share.serverPath() + QStringLiteral("Journal.dat")), Tail::Any);
    ASSERT_TRUE(numbers);
    const auto counts = tally(*numbers);
    for (const QString& d : reports.done)
        EXPECT_EQ(counts.count(d), 1u) << d.toStdString();
    EXPECT_EQ(reports.done.size() + reports.notDone.size(), 2 * kEach) << reports.notDone.join(u'\n').toStdString();
    for (const QString& n : reports.notDone) {
        if (n.startsWith(QStringLiteral("failed "))) {
            EXPECT_EQ(counts.count(n.section(u' ', 1, 1)), 0u) << n.toStdString();
        }
    }
    EXPECT_EQ(numbers->size(), reports.done.size() + reports.notDone.filter(QStringLiteral("unknown ")).size());

    ASSERT_NE(lister.reload(), JournalResult::TimedOut);
    Journal fresh(share.serverPath());
    ASSERT_EQ(fresh.readFile(), JournalResult::Done);
    EXPECT_EQ(firstDifferentRecord(lister.table(), fresh.table()), -1);
    std::printf("%d looks, %lld records, %lld not added\n", looks, static_cast<long long>(numbers->size()),
                static_cast<long long>(reports.notDone.size()));
}

// Writers on two workstations of a share, killed at random moments while they add: each
// time the journal reads whole with every add reported done, once; a lock a killed writer
// left behind never stops the others for long.
TEST(JournalOnAShare, KilledWritersNeverCostACompletedAdd) {
    TAKE_SHARED_FOLDER(share, 2)
    const QString path = share.serverPath() + QStringLiteral("Journal.dat");
    QRandomGenerator rng(2026);
    std::vector<std::unique_ptr<QProcess>> writers;
    int started = 0;
    for (; started < 2; ++started)
        writers.push_back(startWriter(share.workstation(started % 2), QStringLiteral("k%1").arg(started), 0, Adds::InPlace));

    Reports reports;
    int kills = 0;
    QElapsedTimer clock;
    clock.start();
    while (kills < 10 || reports.done.size() < 20) {
        ASSERT_LT(clock.elapsed(), 240000) << "the writers made no progress";
        QElapsedTimer pause;
        pause.start();
        // Long enough for a writer that waits for a lock its killed holder left to take it.
        const int wait = 200 + int(rng.bounded(1200));
        QStringList lines;
        while (pause.elapsed() < wait)
            for (auto& p : writers) {
                p->waitForReadyRead(1);
                collect(*p, lines);
            }
        const quint32 v = rng.bounded(2u);
        auto& victim = writers[v];
        victim->kill();
        ASSERT_TRUE(victim->waitForFinished(10000));
        collect(*victim, lines);
        reports.take(lines);
        ASSERT_TRUE(reports.notDone.isEmpty()) << reports.notDone.join(u'\n').toStdString();
        ++kills;

        if (QFile::exists(path)) {
            const auto numbers = wholeJournal(test::readAll(path), Tail::Any);
            ASSERT_TRUE(numbers) << "after kill " << kills;
            const auto counts = tally(*numbers);
            for (const auto& [number, times] : counts)
                ASSERT_EQ(times, 1) << number.toStdString();
            for (const QString& r : reports.done)
                ASSERT_EQ(counts.count(r), 1u) << r.toStdString() << " lost after kill " << kills;
        }
        victim = startWriter(share.workstation(int(v)), QStringLiteral("k%1").arg(started++), 0, Adds::InPlace);
    }
    for (auto& p : writers) {
        p->kill();
        ASSERT_TRUE(p->waitForFinished(10000));
    }
    std::printf("%d kills, %lld adds reported\n", kills, static_cast<long long>(reports.done.size()));
}
