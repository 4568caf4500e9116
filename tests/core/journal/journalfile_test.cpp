#include "core/base/cp1251.h"
#include "core/base/filelock.h"
#include "core/journal/journalappend.h"
#include "core/journal/journalstore.h"
#include "core/journal/journaltable.h"
#include "core/permit/catalogue.h"

#include "support/instantclock.h"
#include "support/journalrecords.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvq;
using zvq::test::journalBytes;
using zvq::test::journalRecord;

namespace {

QByteArray field(QByteArrayView text) {
    return char(text.size()) + text.toByteArray();
}

const QByteArray kEnd("\x06\x07\x06", 3);

struct Folder {
    test::Sandbox sandbox;
    QString dir = sandbox.path() + QStringLiteral("/work/");
    Folder() { QDir().mkpath(dir); }
    QString journal() const { return dir + QStringLiteral("Journal.dat"); }
    QString legacy() const { return dir + QStringLiteral("Journ.dat"); }
    void put(const QString& path, const QByteArray& bytes) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

bool add(Journal& j, const JournalRecord& r) {
    return j.update([&](JournalTable& t) {
        t.append(r);
        return true;
    }) == JournalResult::Done;
}

} // namespace

TEST(JournalFile, OneRecordIsItsFieldsTerminatorAndZeroTail) {
    Folder f;
    Journal j(f.dir);
    const QString id = Journal::newRecordId();
    ASSERT_TRUE(add(j, journalRecord().id(id)));

    const QByteArray bytes = test::readAll(f.journal());
    const qsizetype head = 107 + 20 + 3;
    ASSERT_GE(bytes.size(), head + 99);
    ASSERT_LE(bytes.size(), head + 3096);
    EXPECT_EQ(bytes.first(106), QByteArray(106, '\0'));
    EXPECT_EQ(bytes.mid(106, 21), char(20) + id.toLatin1());
    EXPECT_EQ(bytes.mid(127, 3), kEnd);
    EXPECT_EQ(bytes.mid(head), QByteArray(bytes.size() - head, '\0'));
}

TEST(JournalFile, NoRecordsIsAnEmptyFile) {
    Folder f;
    Journal j(f.dir);
    ASSERT_TRUE(add(j, journalRecord().number(u"1").id(Journal::newRecordId())));
    ASSERT_EQ(j.update([](JournalTable& t) {
        t.remove(0);
        return true;
    }),
              JournalResult::Done);
    EXPECT_TRUE(QFile::exists(f.journal()));
    EXPECT_EQ(QFileInfo(f.journal()).size(), 0);

    Journal other(f.dir);
    EXPECT_EQ(other.readFile(), JournalResult::Done);
    EXPECT_EQ(other.table().count(), 0);
}

// Reading stops at the terminator or at a field that runs past the end; a record cut
// short keeps what was read.
TEST(JournalFile, ReadsWhatTheBytesHold) {
    const QByteArray full = journalBytes(journalRecord().number(u"12").id(u"ID1"));
    const QByteArray second = journalBytes(journalRecord().number(u"13").place(u"ПС").id(u"ID2"));
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype count;
        QByteArray lastNumber;
        QByteArray lastId;
    } cases[] = {
        {"empty", {}, 0, {}, {}},
        {"two records", full + second + kEnd + QByteArray(500, 0), 2, "13", "ID2"},
        {"no terminator", full + second, 2, "13", "ID2"},
        {"bytes after the terminator", full + kEnd + second, 1, "12", "ID1"},
        {"cut inside a field", full + second.first(108), 2, "13", {}},
        {"cut after the last length byte", full + second.first(110), 2, "13", {}},
        {"cut right after a record", full + second.first(0), 1, "12", "ID1"},
        {"field that looks like a terminator", full + field("\x07\x06rest") + second, 1, "12",
         "ID1"},
        {"only a terminator", kEnd, 0, {}, {}},
        {"single length byte", QByteArray(1, 5), 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalTable t = JournalTable::fromBytes(c.bytes);
        ASSERT_EQ(t.count(), c.count);
        if (c.count == 0)
            continue;
        EXPECT_EQ(t.bytes(c.count - 1, jf::number), c.lastNumber);
        EXPECT_EQ(t.bytes(c.count - 1, jf::id), c.lastId);
        EXPECT_EQ(t.bytes(0, jf::number), QByteArray("12"));
    }
}

TEST(JournalFile, FieldsKeepUpTo255BytesAndLongerValuesAreCut) {
    const JournalRecord r = journalRecord()
                                 .place(QString(255, QChar(0x416))) // Ж: one byte in cp1251
                                 .what(QString(300, u'x'))
                                 .field(jf::reserved, u"kept");
    JournalTable t;
    t.append(r);
    const JournalTable back = JournalTable::fromBytes(t.toBytes(0));
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.field(0, jf::place), QString(255, QChar(0x416)));
    EXPECT_EQ(back.field(0, jf::what), QString(255, u'x'));
    EXPECT_EQ(back.field(0, jf::reserved), QStringLiteral("kept"));
    EXPECT_EQ(back.record(0), t.record(0));
}

TEST(JournalFile, CatalogueFieldsFillTheRecordSlotsOnce) {
    const std::pair<Field, int> held[] = {
        {Field::Organisation, jf::organisation},
        {Field::Number, jf::number},
        {brigadeSpecialityField(10), 28},
        {Field::EndDate, jf::endDate},
        {Field::Daily, jf::daily},
        {instructionField(11), 49},
        {measureField(1, 15), 64},
        {instructionField(12), jf::instruction12},
        {Field::Category, jf::category},
        {measureField(3, 23), 104},
    };
    for (const auto& [field, slot] : held)
        EXPECT_EQ(fieldDef(field).journalSlot, slot) << fieldDef(field).name.toStdString();
    for (Field absent : {Field::Banner, measureField(1, 16), measureField(2, 23)})
        EXPECT_EQ(fieldDef(absent).journalSlot, -1) << fieldDef(absent).name.toStdString();

    // Slots 0..104 belong to one field each; the reserved field and the identifier to none.
    std::vector<int> holders(kJournalFields, 0);
    for (const FieldDef& f : fieldCatalogue())
        if (f.journalSlot >= 0)
            ++holders.at(std::size_t(f.journalSlot));
    for (int k = 0; k < kJournalFields; ++k)
        EXPECT_EQ(holders[std::size_t(k)], k < jf::reserved ? 1 : 0) << k;
}

// The table against a plain list of records through random edits: the arena moves
// records around and must never mix them up or keep growing.
TEST(JournalFile, EditsMatchAPlainListAndMemoryStaysBounded) {
    QRandomGenerator rng(7);
    JournalTable t;
    std::vector<JournalRecord> model;
    const auto text = [&] { return QString(int(rng.bounded(80)), QChar(u'a' + rng.bounded(26))); };
    for (int step = 0; step < 4000; ++step) {
        const int op = model.empty() ? 0 : int(rng.bounded(4));
        const qsizetype i = model.empty() ? 0 : qsizetype(rng.bounded(quint32(model.size())));
        if (op == 0) {
            JournalRecord r;
            for (int k = 0; k < kJournalFields; k += 1 + int(rng.bounded(9)))
                r.setField(k, text());
            t.append(r);
            model.push_back(r);
        } else if (op == 1) {
            const int k = int(rng.bounded(kJournalFields));
            const QString v = text();
            t.setField(i, k, v);
            model[size_t(i)].setField(k, v);
        } else if (op == 2) {
            t.remove(i);
            model.erase(model.begin() + i);
        } else {
            JournalRecord r = model[size_t(rng.bounded(quint32(model.size())))];
            t.setRecord(i, r);
            model[size_t(i)] = r;
        }
        ASSERT_EQ(t.count(), qsizetype(model.size()));
    }
    qsizetype fileSize = 0;
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(t.record(qsizetype(i)), model[i]) << i;
        EXPECT_EQ(t.lengthSum(qsizetype(i)), model[i].lengthSum());
        fileSize += kJournalFields + model[i].lengthSum();
    }
    EXPECT_LT(t.memoryBytes(), 2 * fileSize);
    const JournalTable back = JournalTable::fromBytes(t.toBytes(10));
    ASSERT_EQ(back.count(), t.count());
    for (qsizetype i = 0; i < back.count(); ++i)
        ASSERT_EQ(back.record(i), model[size_t(i)]);
}

TEST(JournalFile, EditedRecordsKeepTheirPlaceInTheFile) {
    JournalTable t;
    for (const char16_t* n : {u"1", u"2", u"3"})
        t.append(journalRecord().number(n));
    // Each edit leaves enough unused space to compact the arena on the way.
    t.setField(0, jf::number, u"1a");
    t.setField(1, jf::number, u"2a");
    const JournalTable back = JournalTable::fromBytes(t.toBytes(0));
    ASSERT_EQ(back.count(), 3);
    EXPECT_EQ(back.field(0, jf::number), QStringLiteral("1a"));
    EXPECT_EQ(back.field(1, jf::number), QStringLiteral("2a"));
    EXPECT_EQ(back.field(2, jf::number), QStringLiteral("3"));
}

TEST(JournalFile, MoreThan65536RecordsAreKeptWhole) {
    JournalTable t;
    for (int i = 0; i < 70000; ++i)
        t.append(journalRecord().number(QString::number(i)).id(QStringLiteral("id%1").arg(i)));
    const QByteArray bytes = t.toBytes(99);
    const JournalTable back = JournalTable::fromBytes(bytes);
    ASSERT_EQ(back.count(), 70000);
    EXPECT_EQ(back.field(69999, jf::number), QStringLiteral("69999"));
    EXPECT_EQ(findRecord(back, u"id65537"), 65537);
    EXPECT_LT(back.memoryBytes(), 2 * bytes.size());
}

TEST(JournalFile, IdentifiersAndFinding) {
    const QRegularExpression form(QStringLiteral("^\\d{13}[A-Y]{7}$"));
    for (int i = 0; i < 200; ++i) {
        const QString id = Journal::newRecordId();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    }
    JournalTable t;
    EXPECT_EQ(findRecord(t, u"X"), -1);
    t.append(journalRecord().number(u"1").id(u"1503241407053KDBAXEF"));
    t.append(journalRecord().number(u"2").id(u"same"));
    t.append(journalRecord().number(u"3").id(u"same"));
    EXPECT_EQ(findRecord(t, u"1503241407053KDBAXEF"), 0);
    EXPECT_EQ(findRecord(t, u"same"), 1);
    EXPECT_EQ(findRecord(t, u"SAME"), -1);
    EXPECT_EQ(findRecord(t, u"1503241407053KDBAXE"), -1);
    EXPECT_EQ(findRecord(t, u""), -1);
}

TEST(JournalFile, LegacyJournalIsConvertedOnceAndLeftInPlace) {
    Folder f;
    const QByteArray org = cp1251::encode(u"Орг"), cat = cp1251::encode(u"кат");
    const QByteArray legacy =
        test::legacyJournalBytes(journalRecord()
                                     .field(jf::organisation, u"Орг")
                                     .field(jf::category, u"кат")
                                     .id(u"LEGACYID01")) +
        test::legacyJournalBytes(journalRecord().number(u"7").id(u"LEGACYID02")) + kEnd +
        QByteArray(200, 0);
    f.put(f.legacy(), legacy);

    Journal j(f.dir);
    ASSERT_EQ(j.convertlog(), JournalResult::Done);
    ASSERT_TRUE(QFile::exists(f.journal()));
    EXPECT_EQ(test::readAll(f.legacy()), legacy);

    Journal other(f.dir);
    ASSERT_EQ(other.readFile(), JournalResult::Done);
    const JournalTable& t = other.table();
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.bytes(0, jf::organisation), org);
    EXPECT_EQ(t.bytes(0, jf::category), cat);
    EXPECT_EQ(t.field(0, jf::id), QStringLiteral("LEGACYID01"));
    EXPECT_EQ(t.field(1, jf::number), QStringLiteral("7"));
    EXPECT_EQ(t.field(1, jf::id), QStringLiteral("LEGACYID02"));
    for (int k = jf::measure3; k <= jf::reserved; ++k)
        EXPECT_TRUE(t.bytes(0, k).isEmpty()) << k;

    // Once "Journal.dat" exists the legacy file is not read again.
    ASSERT_TRUE(add(other, journalRecord().number(u"8").id(Journal::newRecordId())));
    Journal again(f.dir);
    EXPECT_EQ(again.convertlog(), JournalResult::Done);
    EXPECT_EQ(again.readFile(), JournalResult::Done);
    EXPECT_EQ(again.table().count(), 3);
}

TEST(JournalFile, EmptyLegacyJournalMakesAnEmptyJournal) {
    Folder f;
    f.put(f.legacy(), kEnd);
    Journal j(f.dir);
    EXPECT_EQ(j.convertlog(), JournalResult::Empty);
    EXPECT_EQ(QFileInfo(f.journal()).size(), 0);
    EXPECT_EQ(j.convertlog(), JournalResult::Done);

    Folder none;
    Journal k(none.dir);
    EXPECT_EQ(k.convertlog(), JournalResult::Done);
    EXPECT_FALSE(QFile::exists(none.journal()));
}

TEST(JournalStore, StampFollowsTheFile) {
    Folder f;
    Journal j(f.dir);
    EXPECT_EQ(j.journalStamp(), -1);
    EXPECT_EQ(j.reload(), JournalResult::Missing);
    EXPECT_EQ(j.readFile(), JournalResult::Missing);
    ASSERT_TRUE(add(j, journalRecord().number(u"1").id(Journal::newRecordId())));
    const qint32 first = j.journalStamp();
    EXPECT_NE(first, -1);
    EXPECT_EQ(j.reload(), JournalResult::Unchanged);

    Journal other(f.dir);
    ASSERT_EQ(other.reload(), JournalResult::Done);
    ASSERT_TRUE(add(other, journalRecord().number(u"2").id(Journal::newRecordId())));
    EXPECT_NE(j.journalStamp(), first);
    EXPECT_EQ(j.reload(), JournalResult::Done);
    EXPECT_EQ(j.table().count(), 2);
}

// Each copy adds on top of what the other wrote, even when it has not reloaded.
TEST(JournalStore, AChangeStartsFromTheCurrentFile) {
    Folder f;
    Journal a(f.dir), b(f.dir);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(
            add(i % 2 ? a : b, journalRecord().number(QString::number(i)).id(Journal::newRecordId())));
    }
    Journal c(f.dir);
    ASSERT_EQ(c.readFile(), JournalResult::Done);
    ASSERT_EQ(c.table().count(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(c.table().field(i, jf::number), QString::number(i));

    // A change that decides not to write leaves the file alone.
    const QByteArray before = test::readAll(f.journal());
    EXPECT_EQ(a.update([](JournalTable&) { return false; }), JournalResult::Unchanged);
    EXPECT_EQ(test::readAll(f.journal()), before);
}

// A journal deleted under a copy that knew it: the change stops and writes nothing. With
// no journal ever seen, the change creates it.
TEST(JournalStore, MissingJournal) {
    Folder f;
    Journal a(f.dir);
    ASSERT_TRUE(add(a, journalRecord().number(u"1").id(Journal::newRecordId())));
    ASSERT_TRUE(QFile::remove(f.journal()));
    EXPECT_EQ(a.update([](JournalTable& t) {
        t.append(journalRecord().number(u"2").id(u"x"));
        return true;
    }),
              JournalResult::Missing);
    EXPECT_FALSE(QFile::exists(f.journal()));
    EXPECT_EQ(a.reload(), JournalResult::Missing);
}

// After a read that timed out the copy is empty; the next change must read again rather
// than write the empty copy over the journal.
TEST(JournalStore, NoWriteAfterAFailedRead) {
    Folder f;
    Journal a(f.dir);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(add(a, journalRecord().number(QString::number(i)).id(Journal::newRecordId())));

    // The whole time-out passes at once.
    test::InstantClock clock;
    Journal b(f.dir);
    b.setClock(clock.clock());
    ASSERT_EQ(b.readFile(), JournalResult::Done);
    {
        FileLock writer;
        ASSERT_EQ(writer.tryLock(f.dir + QStringLiteral("Journal.lock"), FileLock::Mode::Exclusive),
                  FileLock::State::Locked);
        EXPECT_EQ(b.readFile(), JournalResult::TimedOut);
        EXPECT_GT(clock.now(), kLogTimeout);
        EXPECT_EQ(b.table().count(), 0);
        // A writer waits for the lock just as long.
        EXPECT_EQ(b.update([](JournalTable&) { return true; }), JournalResult::TimedOut);
        EXPECT_EQ(b.reload(), JournalResult::TimedOut);
    }
    ASSERT_TRUE(add(b, journalRecord().number(u"3").id(Journal::newRecordId())));
    Journal c(f.dir);
    ASSERT_EQ(c.readFile(), JournalResult::Done);
    EXPECT_EQ(c.table().count(), 4);
    EXPECT_EQ(journalTimeoutText(),
              QStringLiteral("Время ожидания истекло. Проверьте доступность файла журнала!"));
}

// A FIFO put where the journal or its lock file stands is not waited for: the reader and
// the writer give up after the time-out, as for a file that cannot be opened.
TEST(JournalStore, AFifoInPlaceOfItsFilesIsNotWaitedFor) {
    for (const char* name : {"Journal.dat", "Journal.lock"}) {
        SCOPED_TRACE(name);
        Folder f;
        ASSERT_EQ(::mkfifo(QFile::encodeName(f.dir + QString::fromLatin1(name)).constData(), 0600), 0);
        test::InstantClock clock;
        Journal j(f.dir);
        j.setClock(clock.clock());
        EXPECT_NE(j.readFile(), JournalResult::Done);
        EXPECT_NE(j.append(journalRecord().number(u"1").id(u"ID1")), JournalResult::Done);
        EXPECT_EQ(j.table().count(), 0);
    }
}

// The change marker catches a rewrite whose file time and size come out as before, as
// they do on file systems that keep coarse times.
TEST(JournalStore, ChangeIsSeenEvenWhenTimeAndSizeRepeat) {
    Folder f;
    Journal a(f.dir), b(f.dir);
    ASSERT_TRUE(add(a, journalRecord().number(u"1").id(u"A")));
    ASSERT_EQ(b.readFile(), JournalResult::Done);
    const QByteArray path = QFile::encodeName(f.journal());
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    const qint32 stamp = b.journalStamp();

    // Another copy rewrites the journal with one field changed in place; its time and
    // size are then set back to what they were.
    ASSERT_EQ(a.update([](JournalTable& t) {
        t.setField(0, jf::number, u"2");
        return true;
    }),
              JournalResult::Done);
    ASSERT_EQ(::truncate(path.constData(), before.st_size), 0);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    ASSERT_EQ(b.journalStamp(), stamp);

    ASSERT_TRUE(add(b, journalRecord().number(u"3").id(u"B")));
    Journal c(f.dir);
    ASSERT_EQ(c.readFile(), JournalResult::Done);
    ASSERT_EQ(c.table().count(), 2);
    EXPECT_EQ(c.table().field(0, jf::number), QStringLiteral("2"));
}

namespace {

// A journal of three records written whole, as any workstation writes it.
struct ThreeRecords : Folder {
    ThreeRecords() {
        Journal j(dir);
        for (const char16_t* n : {u"1", u"2", u"3"})
            EXPECT_TRUE(add(j, journalRecord().number(n).place(u"ПС-110 Северная").id(n)));
    }
    QStringList numbers() const { return test::numbersInJournal(dir); }
};

JournalRecord fourth() {
    return journalRecord().number(u"4").what(u"Замена изоляторов").id(u"4");
}

} // namespace

TEST(JournalAppend, AnAddWritesTheRecordInPlaceInTheFileFormat) {
    ThreeRecords f;
    const QByteArray before = test::readAll(f.journal());
    struct stat old {};
    ASSERT_EQ(::stat(QFile::encodeName(f.journal()).constData(), &old), 0);

    Journal j(f.dir);
    ASSERT_EQ(j.readFile(), JournalResult::Done);
    ASSERT_EQ(j.append(fourth()), JournalResult::Done);

    const QByteArray after = test::readAll(f.journal());
    const qsizetype records = before.indexOf(kEnd);
    const QByteArray added = journalBytes(fourth());
    EXPECT_EQ(after.first(records), before.first(records));
    EXPECT_EQ(after.mid(records, added.size()), added);
    const qsizetype head = records + added.size() + 3;
    EXPECT_EQ(after.mid(head - 3, 3), kEnd);
    ASSERT_GE(after.size(), head + 99);
    ASSERT_LE(after.size(), head + 3096);
    EXPECT_EQ(after.mid(head), QByteArray(after.size() - head, '\0'));
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(f.journal()).constData(), &now), 0);
    EXPECT_EQ(now.st_ino, old.st_ino) << "the file is written in place, not replaced";
    EXPECT_EQ(f.numbers(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(j.table().count(), 4);

    // Another workstation notices the add and adds after it.
    Journal other(f.dir);
    ASSERT_EQ(other.readFile(), JournalResult::Done);
    ASSERT_EQ(j.append(journalRecord().number(u"5").id(u"5")), JournalResult::Done);
    ASSERT_EQ(other.append(journalRecord().number(u"6").id(u"6")), JournalResult::Done);
    EXPECT_EQ(f.numbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));
}

// A writer stopped after each step of an add, as by a kill or a power cut once the step is
// on the disk: the journal reads back as the old one or the new one, whole, and the next
// add keeps everything.
TEST(JournalAppend, AWriterStoppedAtAnyStepLeavesTheOldOrTheNewJournalWhole) {
    const struct {
        AppendStep stop;
        QStringList numbers;
    } cases[] = {
        {AppendStep::Tail, {"1", "2", "3"}},
        {AppendStep::TailDurable, {"1", "2", "3"}},
        {AppendStep::Joined, {"1", "2", "3", "4"}},
        {AppendStep::JoinedDurable, {"1", "2", "3", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.stop));
        ThreeRecords f;
        const qsizetype end = test::readAll(f.journal()).indexOf(kEnd);
        const QByteArray record = journalBytes(fourth());
        // A writer leaves a mark of its own in the lock file before it touches the journal.
        FileLock lock;
        ASSERT_EQ(lock.tryLock(f.dir + QStringLiteral("Journal.lock"), FileLock::Mode::Exclusive),
                  FileLock::State::Locked);
        lock.writeWord(0x5EED);
        lock.unlock();
        appendInPlace(f.journal(), end, record, 2000, [&](AppendStep s) { return AppendFault{s == c.stop}; });
        EXPECT_EQ(f.numbers(), c.numbers);

        Journal next(f.dir);
        ASSERT_EQ(next.append(journalRecord().number(u"9").id(u"9")), JournalResult::Done);
        EXPECT_EQ(f.numbers(), c.numbers + QStringList{"9"});
    }
}

TEST(JournalAppend, AFileThatDoesNotEndWhereExpectedIsLeftAlone) {
    ThreeRecords f;
    const QByteArray before = test::readAll(f.journal());
    const qsizetype end = before.indexOf(kEnd);
    for (const qsizetype wrong : {end - 1, end + 1, before.size() - 1, before.size() + 10})
        EXPECT_EQ(appendInPlace(f.journal(), wrong, journalBytes(fourth()), 100).outcome,
                  AppendResult::Outcome::NotInPlace);
    EXPECT_EQ(appendInPlace(f.dir + "missing.dat", 0, journalBytes(fourth()), 100).outcome,
              AppendResult::Outcome::NotInPlace);
    EXPECT_EQ(test::readAll(f.journal()), before);
}

// A system call that fails during an add, as a network share reports a write its server
// refused, at the sync or at the close: the outcome is what the file holds, read back,
// never a guess. A failure that may pass is tried again; one that will not is said.
TEST(JournalAppend, AFailureDuringAnAddIsSettledByWhatTheFileHolds) {
    using enum AppendStep;
    const struct {
        const char* what;
        std::vector<std::pair<AppendStep, int>> faults; // each fails once
        JournalResult result;
        QStringList numbers;
        const char* reason;
    } cases[] = {
        {"full disk before the join", {{Tail, ENOSPC}}, JournalResult::Failed, {"1", "2", "3"},
         "Недостаточно места на диске: "},
        {"sync of the tail refused", {{TailDurable, EDQUOT}}, JournalResult::Failed, {"1", "2", "3"},
         "Недостаточно места на диске: "},
        {"join not written, then tried again", {{Joining, EIO}}, JournalResult::Done, {"1", "2", "3", "4"}, ""},
        {"join written but reported failed", {{Joined, EIO}}, JournalResult::Done, {"1", "2", "3", "4"}, ""},
        {"sync after the join failed", {{JoinedDurable, EIO}}, JournalResult::Done, {"1", "2", "3", "4"}, ""},
        {"close after the join failed", {{Closed, ENOSPC}}, JournalResult::Done, {"1", "2", "3", "4"}, ""},
        {"nothing to read back", {{JoinedDurable, EIO}, {ReadBack, EIO}}, JournalResult::Unknown,
         {"1", "2", "3", "4"}, "Неизвестно, добавлен ли наряд в журнал"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeRecords f;
        test::InstantClock clock;
        Journal j(f.dir);
        j.setClock(clock.clock());
        ASSERT_EQ(j.readFile(), JournalResult::Done);
        auto faults = c.faults;
        j.setAppendHook([&](AppendStep s) {
            for (auto it = faults.begin(); it != faults.end(); ++it)
                if (it->first == s) {
                    const int error = it->second;
                    faults.erase(it);
                    return AppendFault{false, error};
                }
            return AppendFault{};
        });
        EXPECT_EQ(j.append(fourth()), c.result);
        EXPECT_TRUE(j.reason().contains(QString::fromUtf8(c.reason))) << j.reason().toStdString();
        EXPECT_EQ(f.numbers(), c.numbers);
        // The table is what the file holds, or (unknown) is read again before anything else.
        if (c.result != JournalResult::Unknown) {
            EXPECT_EQ(j.table().count(), c.numbers.size());
        }
        j.setAppendHook({});
        ASSERT_EQ(j.append(journalRecord().number(u"5").id(u"5")), JournalResult::Done);
        EXPECT_EQ(f.numbers(), c.numbers + QStringList{"5"});
        EXPECT_EQ(j.table().count(), c.numbers.size() + 1);
    }
}

// "Journal.busy" left behind by a writer that died: a lock naming another machine is
// broken only once a writer has waited the whole time-out for the same holder, one naming
// a process of this machine that ended at once; either way the writer says whose lock it
// broke. A live holder, or a lock that changes hands during the wait, is never broken.
TEST(JournalBusyLock, ALockLeftBehindIsBrokenOnlyByItsRuleAndSaidSo) {
    const QByteArray elsewhere =
        "Zolvek journal writer\nhost=zvq-7\nboot=0\npid=4242\nsince=2026-12-13T03:12:45Z\ntoken=1\n";
    const QByteArray endedHere = "Zolvek journal writer\nhost=" + QSysInfo::machineHostName().toUtf8() +
                                 "\nboot=" + test::readAll("/proc/sys/kernel/random/boot_id").trimmed() +
                                 "\npid=999999999\nsince=2026-12-13T03:12:45Z\ntoken=2\n";
    const QByteArray liveHere = "Zolvek journal writer\nhost=" + QSysInfo::machineHostName().toUtf8() +
                                "\nboot=" + test::readAll("/proc/sys/kernel/random/boot_id").trimmed() +
                                "\npid=" + QByteArray::number(qint64(::getpid())) + "\ntoken=3\n";
    const struct {
        const char* what;
        QByteArray lock;
        bool changesHands; // another writer takes it over during the wait
        JournalResult result;
        const char* notice;
        std::chrono::milliseconds waited;
    } cases[] = {
        {"another machine", elsewhere, false, JournalResult::Done, "Снята блокировка журнала, которую оставило "
         "рабочее место zvq-7 (процесс 4242), с ", kLogTimeout},
        {"an empty lock", QByteArray(), false, JournalResult::Done, "рабочее место, не назвавшее себя", kLogTimeout},
        {"a process of this machine that ended", endedHere, false, JournalResult::Done, "(процесс 999999999)",
         std::chrono::milliseconds(0)},
        {"a live process of this machine", liveHere, false, JournalResult::TimedOut, "", kLogTimeout},
        {"changing hands", elsewhere, true, JournalResult::TimedOut, "", kLogTimeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeRecords f;
        const QString busy = f.dir + QStringLiteral("Journal.busy");
        f.put(busy, c.lock);
        test::InstantClock clock;
        WaitClock ticking = clock.clock();
        int pauses = 0;
        if (c.changesHands)
            ticking.sleep = [&, inner = ticking.sleep](std::chrono::milliseconds d) {
                inner(d);
                if (++pauses == 3)
                    f.put(busy, c.lock + "token=another\n");
            };
        Journal j(f.dir);
        j.setClock(ticking);
        EXPECT_EQ(j.append(fourth()), c.result);
        EXPECT_TRUE(j.notice().contains(QString::fromUtf8(c.notice))) << j.notice().toStdString();
        EXPECT_EQ(j.notice().isEmpty(), QByteArrayView(c.notice).isEmpty());
        EXPECT_GE(clock.now(), c.waited);
        EXPECT_EQ(f.numbers().size(), c.result == JournalResult::Done ? 4 : 3);
        // A lock broken is gone; one kept is as it was.
        EXPECT_EQ(QFile::exists(busy), c.result != JournalResult::Done);
    }
}
