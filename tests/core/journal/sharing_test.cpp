// Several processes share one journal, as workstations share it over a network folder.
// The processes are this test program itself, started again as a writer (see runWriter).
#include "core/journal/journalstore.h"

#include "support/journalrecords.h"
#include "support/sandbox.h"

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

// A writer adds records "NAME-0", "NAME-1"... (COUNT of them, or until it is killed) and
// reports each on standard output once its write is complete.
int runWriter() {
    Journal journal(qEnvironmentVariable(kDirVar) + u'/');
    const QString name = qEnvironmentVariable(kNameVar);
    const int count = qEnvironmentVariableIntValue(kCountVar);
    for (int n = 0; count == 0 || n < count; ++n) {
        const QString number = name + u'-' + QString::number(n);
        const JournalResult r = journal.update([&](JournalTable& t) {
            t.append(test::journalRecord().number(number).id(Journal::newRecordId()));
            return true;
        });
        const QByteArray line =
            (r == JournalResult::Done ? number : QStringLiteral("failed")).toUtf8() + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size() ||
            r != JournalResult::Done)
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

std::unique_ptr<QProcess> startWriter(const QString& dir, const QString& name, int count) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDirVar), dir);
    env.insert(QString::fromLatin1(kNameVar), name);
    env.insert(QString::fromLatin1(kCountVar), QString::number(count));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

// The records of a journal file that was written whole: complete records, the
// terminator and 99 to 3,096 zero bytes, or no bytes at all. Empty when it is not.
std::optional<QStringList> wholeJournal(const QByteArray& b) {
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
