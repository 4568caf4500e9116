/*
 * Tests the copy of a journal kept in the user's cache. writeJournalCopy stores a JournalSnapshot
 * at a path derived from a connection identity, and readJournalCopy gives it back only when the
 * file is whole and belongs to that identity. A separate address file records which identity a
 * connection text last used. CopyParts builds the expected bytes by hand, so tests can compare,
 * cut, flip or reseal them field by field, and Cache puts such bytes straight at the copy's path.
 * The tests cover the layout, file and folder modes, refusal of damaged or foreign files, refusal
 * of snapshots that would not read back, and that a failed write leaves the earlier copy as it
 * was.
 */
#include "core/journal/journalcopy.h"

#include "support/journalrecords.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvq;

namespace {

// Every copy in these tests is written and read under this identity; any other identity must not
// open it.
const QByteArray kIdentity("host=zvq-db port=5432 dbname=zvq user=ivanov");

// A record whose fields together hold every byte value, lengths 0 to 255 included.
JournalRecord everyByteRecord(int seed) {
    test::JournalRecordBuilder r;
    QByteArray low, high;
    // Fields 0 and 1 each get one half of the 256 byte values, and field 2 gets 255 bytes of 0xff,
    // the most a one-byte length allows.
    for (int b = 0; b < 128; ++b) {
        low += char(b);
        high += char(128 + b);
    }
    r.bytes(0, low).bytes(1, high).bytes(2, QByteArray(255, char(0xff)));
    // The other fields have length (k*7+seed)%256 and bytes (k*131+j*17+seed)%256, so each seed
    // differs. For k=3 and seed=0 that is 21 bytes starting at 393%256 = 137.
    for (int k = 3; k < kJournalFields; ++k) {
        QByteArray f;
        for (int j = 0; j < (k * 7 + seed) % 256; ++j)
            f += char((k * 131 + j * 17 + seed) % 256);
        r.bytes(k, f);
    }
    return r;
}

// Instance, sync mark and time are fixed, so between cases only the records vary.
JournalSnapshot snapshot(const std::vector<JournalRecord>& records) {
    JournalSnapshot s;
    s.instance = QByteArray("\x00\x9a\x06\x07\x06 instance", 14);
    s.syncMark = 0x8000'0000'0000'0123ULL;
    // The milliseconds make the round trip exact to the millisecond, since the copy stores
    // milliseconds since the epoch.
    s.currentAt = QDateTime(QDate(2026, 12, 12), QTime(14, 5, 7, 250), Qt::UTC);
    qint64 position = -5;
    for (const JournalRecord& r : records) {
        s.table.append(r);
        // Three records get positions -4, 997 and 2998. They rise strictly, which the reader
        // requires, as the repeated and decreasing position cases show.
        position += 1 + qint64(s.positions.size()) * 1000;
        s.positions.push_back(position);
        // Versions alternate 7 and -1, so negative versions are stored too.
        s.versions.push_back(qint64(s.versions.size()) % 2 == 0 ? 7 : -1);
    }
    return s;
}

JournalSnapshot typicalSnapshot() {
    return snapshot({test::journalRecord().number(u"1").place(u"ПС-110 \"Северная\"").id(u"A1"),
                     test::journalRecord().number(u"2").what(u"ремонт").id(u"A2"),
                     test::journalRecord().number(u"3").id(u"A3")});
}

void expectSame(const JournalSnapshot& got, const JournalSnapshot& want) {
    EXPECT_EQ(got.instance, want.instance);
    EXPECT_EQ(got.syncMark, want.syncMark);
    EXPECT_EQ(got.currentAt, want.currentAt);
    EXPECT_EQ(got.positions, want.positions);
    EXPECT_EQ(got.versions, want.versions);
    // Counts are asserted first, so the record comparison runs only on tables of equal size; there
    // -1 means no record differs.
    ASSERT_EQ(got.table.count(), want.table.count());
    EXPECT_EQ(firstDifferentRecord(got.table, want.table), -1);
}

// A copy put together by hand as the format describes it, sealed with its checksum.
struct CopyParts {
    QByteArray magic = "ZVQJCOPY";
    quint32 version = kJournalCopyVersion;
    QByteArray identity = kIdentity;
    QByteArray instance;
    quint64 syncMark = 0;
    qint64 currentAt = 0;
    QByteArray records;
    std::vector<qint64> positions;
    std::vector<qint64> versions;
    std::optional<quint64> count;       // the record count stated, when not the positions'
    std::optional<quint64> recordsSize; // the records' size stated, when not theirs

    // The time becomes milliseconds since the epoch, or 0 when it is invalid. Records are the
    // table's encoded records joined in order.
    explicit CopyParts(const JournalSnapshot& s)
        : instance(s.instance), syncMark(s.syncMark),
          currentAt(s.currentAt.isValid() ? s.currentAt.toMSecsSinceEpoch() : 0), positions(s.positions), versions(s.versions) {
        for (qsizetype i = 0; i < s.table.count(); ++i)
            records += s.table.encodedRecord(i).toByteArray();
    }
    // All numbers are little-endian. The 8-byte magic and 4-byte version are followed by six
    // 8-byte numbers, 60 bytes in all. Then come identity, instance, records, every position,
    // every version, and last an 8-byte checksum over all bytes before it.
    QByteArray bytes() const {
        QByteArray out = magic;
        // Each value is written as little-endian bytes of its own size, so field widths follow the
        // member types: quint32 for the version, 64-bit for the rest.
        const auto put = [&](auto value) {
            char b[sizeof value];
            qToLittleEndian(value, b);
            out.append(b, sizeof b);
        };
        put(version);
        put(quint64(identity.size()));
        put(quint64(instance.size()));
        put(syncMark);
        put(currentAt);
        // When count or recordsSize is set, the header states that number instead of the real one,
        // and the checksum still matches.
        put(count.value_or(positions.size()));
        put(recordsSize.value_or(quint64(records.size())));
        out += identity + instance + records;
        for (const auto* numbers : {&positions, &versions})
            for (qint64 n : *numbers)
                put(n);
        put(journalCopyChecksum(out));
        return out;
    }
};

// Members are built in declaration order, so the sandbox exists before journalCopyPath is called.
// The path therefore lies under the sandbox, as the cache-location test shows.
struct Cache {
    test::Sandbox sandbox;
    QString path = journalCopyPath(kIdentity);
    // Writes raw bytes at the copy's path and creates its folders, without going through
    // writeJournalCopy, so a test can plant any content.
    void put(const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
};

QFile::Permissions ownerOnly(bool folder) {
    // Read and write for the owner, plus execute for a folder, which needs it to be entered.
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    return folder ? p | QFile::ExeOwner : p;
}

QFile::Permissions permissions(const QString& path) {
    // The User bits report the current user's own access and would repeat the owner bits, so only
    // owner, group and other bits are compared.
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

TEST(JournalCopy, LivesInTheCacheUnderADigestOfTheIdentity) {
    test::Sandbox sandbox;
    const QString path = journalCopyPath(kIdentity);
    const QFileInfo info(path);
    EXPECT_EQ(info.path(), sandbox.path() + "/.cache/zolvek/journals");
    // The file name is 64 lowercase hex digits from the identity: the same for the same identity,
    // different for another.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(info.fileName()).hasMatch());
    EXPECT_EQ(journalCopyPath(kIdentity), path);
    EXPECT_NE(journalCopyPath("host=zvq-db port=5432 dbname=zvq user=petrov"), path);
}

TEST(JournalCopy, ReadsBackWhatWasWrittenInTheDescribedLayout) {
    std::vector<JournalRecord> everyByte;
    for (int seed = 0; seed < 5; ++seed)
        everyByte.push_back(everyByteRecord(seed));
    const struct {
        const char* name;
        JournalSnapshot snapshot;
    } cases[] = {
        {"no records", snapshot({})},
        {"typical records", typicalSnapshot()},
        {"every byte value in fields", snapshot(everyByte)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table must first write without losing any record, so a later mismatch comes from the
        // copy alone.
        ASSERT_EQ(firstRecordTheFileLoses(c.snapshot.table), -1);
        Cache cache;
        ASSERT_EQ(writeJournalCopy(cache.path, kIdentity, c.snapshot), "");
        // The file must match the hand-built layout byte for byte.
        EXPECT_EQ(test::readAll(cache.path), CopyParts(c.snapshot).bytes());
        const std::optional<JournalSnapshot> read = readJournalCopy(cache.path, kIdentity);
        ASSERT_TRUE(read);
        expectSame(*read, c.snapshot);
    }
}

TEST(JournalCopy, IsReadableByItsOwnerAloneInFoldersOfTheOwner) {
    Cache cache;
    ASSERT_EQ(writeJournalCopy(cache.path, kIdentity, typicalSnapshot()), "");
    EXPECT_EQ(permissions(cache.path), ownerOnly(false));
    // Every folder the write creates, from .cache down to the copy's own, is closed to the owner
    // as well.
    for (const QString& folder :
         {cache.sandbox.path() + "/.cache", cache.sandbox.path() + "/.cache/zolvek",
          QFileInfo(cache.path).path()})
        EXPECT_EQ(permissions(folder), ownerOnly(true)) << folder.toStdString();

    // A copy left readable by others becomes the owner's alone when it is written again.
    QFile::setPermissions(cache.path, ownerOnly(false) | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_EQ(writeJournalCopy(cache.path, kIdentity, snapshot({})), "");
    EXPECT_EQ(permissions(cache.path), ownerOnly(false));
}

TEST(JournalCopy, AnythingButAWholeCopyForThisIdentityReadsAsNothing) {
    const JournalSnapshot s = typicalSnapshot();
    const CopyParts parts(s);
    const QByteArray good = parts.bytes();
    // Where each part starts: the header's numbers, then the variable parts.
    const qsizetype identityAt = 60;
    // The header is 8+4+6*8 = 60 bytes. So flip(8) hits the version, and 12, 20, 28, 36, 44 and 52
    // hit the first byte of each 8-byte number after it.
    const qsizetype instanceAt = identityAt + parts.identity.size();
    const qsizetype recordsAt = instanceAt + parts.instance.size();
    const qsizetype positionsAt = recordsAt + parts.records.size();
    const qsizetype versionsAt = positionsAt + 8 * qsizetype(parts.positions.size());
    const qsizetype checksumAt = good.size() - 8;
    // Checks that the offsets add up: 8 bytes for each position and each version, with the
    // checksum in the last 8.
    ASSERT_EQ(versionsAt + 8 * qsizetype(parts.versions.size()), checksumAt);

    const auto cut = [&](qsizetype size) { return good.first(size); };
    // Flipping bit 4 of one byte changes a value but not the file's size.
    const auto flip = [&](qsizetype at) {
        QByteArray b = good;
        b[at] = char(b[at] ^ 0x10);
        return b;
    };
    // Rebuilding the bytes after a change gives a right checksum, so only the reader's own checks
    // can refuse the file.
    const auto sealed = [&](const std::function<void(CopyParts&)>& change) {
        CopyParts p = parts;
        change(p);
        return p.bytes();
    };
    // Appends one raw record with position 1<<30 (1,073,741,824, above the last position 2998) and
    // version 0, so the record's bytes are its only fault.
    const auto withRecord = [&](const QByteArray& record) {
        return sealed([&](CopyParts& p) {
            p.records += record;
            p.positions.push_back(1 << 30);
            p.versions.push_back(0);
        });
    };
    // Random bytes of the good file's length. The fixed seed makes every run the same.
    QByteArray garbage(good.size(), Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    const QByteArray endMarkField("\x06\x07\x06\x00\x00\x00\x00", 7);
    // 106 zero lengths, that is 106 empty fields, one short of a full record.
    const QByteArray emptyFields(kJournalFields - 1, '\0');

    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray identity = kIdentity;
    } cases[] = {
        {"empty file", {}},
        {"cut in the magic", cut(5)},
        {"cut after the header", cut(identityAt)},
        {"cut in the identity", cut(identityAt + 10)},
        {"cut in the records", cut(recordsAt + parts.records.size() / 2)},
        {"cut in the positions", cut(positionsAt + 3)},
        {"cut before the checksum", cut(checksumAt)},
        {"cut in the checksum", cut(good.size() - 1)},
        {"a byte more", good + '\0'},
        {"magic flipped", flip(3)},
        {"version flipped", flip(8)},
        {"identity size flipped", flip(12)},
        {"instance size flipped", flip(20)},
        {"sync mark flipped", flip(28)},
        {"time flipped", flip(36)},
        {"count flipped", flip(44)},
        {"records' size flipped", flip(52)},
        {"identity flipped", flip(identityAt + 5)},
        {"instance flipped", flip(instanceAt + 1)},
        {"record flipped", flip(recordsAt + parts.records.size() / 2)},
        {"position flipped", flip(positionsAt + 9)},
        {"version of a record flipped", flip(versionsAt + 17)},
        {"checksum flipped", flip(checksumAt + 7)},
        {"garbage of the same size", garbage},
        {"another identity", good, "host=zvq-db port=5432 dbname=zvq user=petrov"},
        {"another identity of another size", good, "host=zvq-db dbname=zvq"},
        {"no identity", good, ""},
        // Sealed with a right checksum: what the checksum cannot catch.
        {"another format version",
         sealed([](CopyParts& p) { p.version = kJournalCopyVersion + 1; })},
        {"another magic", sealed([](CopyParts& p) { p.magic = "ZVQJCOPZ"; })},
        {"a count too large", sealed([](CopyParts& p) { p.count = p.positions.size() + 1; })},
        {"a count past any size", sealed([](CopyParts& p) { p.count = quint64(1) << 60; })},
        {"a records' size too small",
         sealed([](CopyParts& p) { p.recordsSize = p.records.size() - 1; })},
        {"a records' size past any size",
         sealed([](CopyParts& p) { p.recordsSize = ~quint64(0); })},
        {"a position repeated", sealed([](CopyParts& p) { p.positions[2] = p.positions[1]; })},
        {"positions decreasing",
         sealed([](CopyParts& p) { std::swap(p.positions[0], p.positions[2]); })},
        {"a position and version fewer", sealed([](CopyParts& p) {
             p.positions.pop_back();
             p.versions.pop_back();
             // The header still says 3, as the records do, but only two positions and two versions
             // follow them.
             p.count = 3;
         })},
        {"a record of 106 fields", withRecord(QByteArray(kJournalFields - 1, '\0'))},
        {"a record of 108 fields", withRecord(QByteArray(kJournalFields + 1, '\0'))},
        {"a field past the records' end", withRecord(emptyFields + char(5) + "ab")},
        // Its empty fields put in place, the record would come out at the stated size.
        {"a field past the end as long as the fields it leaves",
         withRecord(QByteArray(100, '\0') + char(200) + QByteArray(6, '\0'))},
        {"a first field that reads as the end mark", withRecord(endMarkField + emptyFields)},
        {"a later field that reads as the end mark",
         withRecord(QByteArray(50, '\0') + endMarkField + QByteArray(kJournalFields - 51, '\0'))},
    };
    Cache cache;
    // With no file at all, the reader returns nothing.
    ASSERT_TRUE(readJournalCopy(cache.path, kIdentity) == std::nullopt) << "no file at all";
    cache.put(good);
    // The good bytes must read, so each case below fails for its own fault and not for the setup.
    ASSERT_TRUE(readJournalCopy(cache.path, kIdentity));
    for (const auto& c : cases) {
        cache.put(c.bytes);
        // Most cases use kIdentity; the identity cases pass the good file with another identity.
        EXPECT_TRUE(readJournalCopy(cache.path, c.identity) == std::nullopt) << c.name;
    }
    QFile::remove(cache.path);
    // A folder standing at the copy's path must read as nothing as well.
    QDir().mkpath(cache.path);
    EXPECT_TRUE(readJournalCopy(cache.path, kIdentity) == std::nullopt) << "a folder in its place";
}

// What another user, or a program gone wrong, may put where the copy belongs: none of it
// is read, none of it blocks or takes memory beyond the file's own bytes, and the next
// write puts a copy of this user's own in its place without touching what a link points to.
TEST(JournalCopy, OnlyTheUsersOwnRegularFileIsTakenAndAnythingElseIsReplaced) {
    const JournalSnapshot s = typicalSnapshot();
    const QByteArray good = CopyParts(s).bytes();
    const struct {
        const char* name;
        std::function<void(const Cache&, const QString& elsewhere)> plant;
    } cases[] = {
        {"a link to a good copy", [&](const Cache& c, const QString& elsewhere) {
             ASSERT_TRUE(QFile::link(elsewhere, c.path));
         }},
        {"a FIFO", [](const Cache& c, const QString&) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(c.path).constData(), 0600), 0);
         }},
        {"a sparse file claiming 64 GB of records", [&](const Cache& c, const QString&) {
             // 64 << 30 is 68,719,476,736 bytes, which the header claims the records fill.
             constexpr qint64 kClaimed = qint64(64) << 30;
             CopyParts p(snapshot({}));
             p.recordsSize = quint64(kClaimed);
             // Only header, identity and instance are written. The resize then adds a hole up to
             // the claimed size plus the 8 checksum bytes, so the file has the full length without
             // those bytes being on disk.
             const QByteArray head = p.bytes().first(60 + p.identity.size() + p.instance.size());
             c.put(head);
             ASSERT_TRUE(QFile::resize(c.path, head.size() + kClaimed + 8));
         }},
        {"another user's copy", [&](const Cache& c, const QString&) {
             // Only root can change a file's owner, so elsewhere this case is skipped.
             if (::geteuid() != 0)
                 GTEST_SKIP() << "only root can give a file away";
             c.put(good);
             ASSERT_EQ(::chown(QFile::encodeName(c.path).constData(), 65534, 65534), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cache cache;
        QDir().mkpath(QFileInfo(cache.path).path());
        // A stand-in for a file such as /etc/shadow.
        const QString elsewhere = cache.sandbox.write("shadow", good);
        c.plant(cache, elsewhere);
        // Whatever was planted, the reader must return nothing.
        EXPECT_TRUE(readJournalCopy(cache.path, kIdentity) == std::nullopt);

        ASSERT_EQ(writeJournalCopy(cache.path, kIdentity, snapshot({})), "");
        // The file the link pointed to keeps its old bytes. The copy's path becomes a plain file
        // of this user that holds the new, empty snapshot.
        EXPECT_EQ(test::readAll(elsewhere), good) << "the file a link pointed to was written";
        EXPECT_FALSE(QFileInfo(cache.path).isSymLink());
        const std::optional<JournalSnapshot> read = readJournalCopy(cache.path, kIdentity);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->table.count(), 0);
    }
}

// A copy's folder that others may write to, where one could plant a link, is closed when
// the copy is written; a folder of another user, or a link in the folder's place, is not
// used. The folder above is left as it is: it may be shared by everybody.
TEST(JournalCopy, ItsFolderIsTheUsersAlone) {
    Cache cache;
    const QString folder = QFileInfo(cache.path).path();
    const QString parent = QFileInfo(folder).path();
    QDir().mkpath(folder);
    // 0x7777 turns on every read, write and execute flag Qt has for owner, user, group and other.
    const auto everybody = QFile::Permissions(0x7777);
    for (const QString& f : {folder, parent})
        QFile::setPermissions(f, everybody);
    // The write closes the copy's own folder to the owner but leaves the parent as open as it was.
    ASSERT_EQ(writeJournalCopy(cache.path, kIdentity, typicalSnapshot()), "");
    EXPECT_EQ(permissions(folder), ownerOnly(true));
    EXPECT_EQ(QFile::permissions(parent), everybody);

    const QString real = cache.sandbox.path() + "/elsewhere";
    QDir().mkpath(real);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The copy's folder is replaced by a link to another folder. The write must then fail and put
    // nothing in the linked folder.
    ASSERT_TRUE(QFile::link(real, folder));
    EXPECT_NE(writeJournalCopy(cache.path, kIdentity, typicalSnapshot()), "");
    EXPECT_TRUE(QDir(real).isEmpty());
    // Only root can give the folder to another user; a folder owned by someone else must be
    // refused too.
    if (::geteuid() == 0) {
        ASSERT_TRUE(QFile::remove(folder));
        QDir().mkpath(folder);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        EXPECT_NE(writeJournalCopy(cache.path, kIdentity, typicalSnapshot()), "");
    }
}

// Which copy a connection text led to: read back as written, and nothing from anything
// that is not such a file of the user's own.
TEST(JournalCopy, TheAddressLeadsToTheCopyLastUsedThroughIt) {
    test::Sandbox sandbox;
    // Each connection text has its own address file.
    const QString path = journalCopyAddressPath("host=zvq-db dbname=zvq");
    EXPECT_NE(path, journalCopyAddressPath("host=zvq-db dbname=other"));
    // A missing address file reads as an empty identity.
    EXPECT_EQ(readJournalCopyAddress(path), QByteArray());
    ASSERT_EQ(writeJournalCopyAddress(path, kIdentity), "");
    EXPECT_EQ(readJournalCopyAddress(path), kIdentity);
    EXPECT_EQ(permissions(path), ownerOnly(false));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty", {}}, {"another magic", "ZVQJCOPY" + kIdentity}, {"too long", "ZVQJADDR" + QByteArray(5000, 'x')}};
    for (const auto& c : cases) {
        QFile::remove(path);
        // sandbox.write takes a path relative to the sandbox, so the sandbox path and its slash
        // are cut off.
        sandbox.write(QFileInfo(path).absoluteFilePath().mid(sandbox.path().size() + 1), c.bytes);
        EXPECT_EQ(readJournalCopyAddress(path), QByteArray()) << c.name;
    }
    QFile::remove(path);
    // A link to a file that holds the address magic and the identity is still refused.
    ASSERT_TRUE(QFile::link(sandbox.write("elsewhere", "ZVQJADDR" + kIdentity), path));
    EXPECT_EQ(readJournalCopyAddress(path), QByteArray()) << "a link";
}

TEST(JournalCopy, ASnapshotThatWouldNotReadBackIsRefused) {
    // Each case changes a good snapshot in one way that the reader's checks would refuse.
    const auto changed = [](const std::function<void(JournalSnapshot&)>& change) {
        JournalSnapshot s = typicalSnapshot();
        change(s);
        return s;
    };
    const struct {
        const char* name;
        JournalSnapshot snapshot;
    } cases[] = {
        {"a position fewer", changed([](JournalSnapshot& s) { s.positions.pop_back(); })},
        {"a version more", changed([](JournalSnapshot& s) { s.versions.push_back(1); })},
        {"positions not increasing",
         changed([](JournalSnapshot& s) { s.positions[1] = s.positions[0]; })},
        {"a field that reads as the end mark", changed([](JournalSnapshot& s) {
             s.table.setField(1, jf::what, QString::fromLatin1("\x07\x06 abc"));
         })},
    };
    Cache cache;
    // The earlier copy holds every byte value, so any damage from a refused write would show in
    // the comparison.
    const JournalSnapshot old = snapshot({everyByteRecord(1)});
    ASSERT_EQ(writeJournalCopy(cache.path, kIdentity, old), "");
    for (const auto& c : cases) {
        // A non-empty result is the reason the write was refused; the earlier copy must still read
        // back unchanged.
        EXPECT_NE(writeJournalCopy(cache.path, kIdentity, c.snapshot), "") << c.name;
        const std::optional<JournalSnapshot> read = readJournalCopy(cache.path, kIdentity);
        ASSERT_TRUE(read) << c.name;
        expectSame(*read, old);
    }
}

TEST(JournalCopy, AWriteThatFailsSaysWhyAndLeavesTheOldCopyWhole) {
    Cache cache;
    const JournalSnapshot old = typicalSnapshot();
    ASSERT_EQ(writeJournalCopy(cache.path, kIdentity, old), "");
    const QByteArray oldBytes = test::readAll(cache.path);
    // 200 records of the every-byte kind, large enough that the 1 MiB limit below stops the write
    // part-way, as the expected message requires.
    std::vector<JournalRecord> many(200, everyByteRecord(3));
    const JournalSnapshot large = snapshot(many);
    const QString folder = QFileInfo(cache.path).path();

    // A folder this user may not write to (root may write anywhere).
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Root may still write to the folder, so the failure is expected only when the folder really
    // refuses writes.
    if (!QFileInfo(folder).isWritable()) {
        EXPECT_NE(writeJournalCopy(cache.path, kIdentity, large), "");
    }
    // The mode is restored first; the old copy must be untouched in either branch.
    QFile::setPermissions(folder, ownerOnly(true));
    EXPECT_EQ(test::readAll(cache.path), oldBytes);

    // The disk full half-way: a file size limit makes the write fail for root as well.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The limit for this process is 1 << 20 = 1,048,576 bytes per file.
    small.rlim_cur = 1 << 20;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString message = writeJournalCopy(cache.path, kIdentity, large);
    // Limit and handler are restored before any check, so a failing check cannot leave them in
    // place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(message.startsWith("Копия журнала не записана")) << message.toStdString();
    EXPECT_EQ(test::readAll(cache.path), oldBytes);
    // Only the copy itself is left in the folder: no partly written file stays beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(cache.path).fileName()});

    // A file where a folder of the path should be.
    const QString blocked = cache.sandbox.path() + "/blocked";
    cache.sandbox.write("blocked", "a file");
    // A path with a file where a folder should be makes the write fail, and that file's bytes stay
    // as they were.
    EXPECT_NE(writeJournalCopy(blocked + "/journals/copy", kIdentity, old), "");
    EXPECT_EQ(test::readAll(blocked), "a file");
}
