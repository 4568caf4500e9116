/*
 * Tests the blank file layer: the byte layout of a 360-byte record, reading zlib-compressed blank
 * files into a render table, saving element lists back to disk, and holding record geometry to the
 * sheet. The helpers in the anonymous namespace build raw records byte by byte, wrap payloads in
 * zlib streams, inflate saved files, and produce a stream that inflates to many mebibytes of
 * zeros. Each file test writes its input into a sandbox directory, calls readblank, saveblank,
 * loadblank or their stream variants, and then checks the status together with the table contents.
 * Failing reads are expected to leave the render table exactly as it was before the call.
 */
#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"

#include "support/sandbox.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <limits>

using namespace zvq;

namespace {

// Records are built byte by byte here, independent of the struct, so the layout is checked
// against the file format rather than against itself.
struct RawRecord {
    // One record's worth of zero bytes, so any field a test does not set reads as zero.
    QByteArray bytes = QByteArray(360, '\0');

    // Stores v little-endian at a byte offset and returns the record so calls can be chained.
    RawRecord& i32(int offset, qint32 v) {
        qToLittleEndian(v, bytes.data() + offset);
        return *this;
    }
    // The length byte is written from `length`, not from chars.size(), so a test can declare fewer
    // or more characters than it copies; for example, str(28, 5, "Arial Narrow") copies 12 bytes
    // but declares 5.
    RawRecord& str(int offset, int length, const QByteArray& chars) {
        bytes[offset] = char(length);
        std::memcpy(bytes.data() + offset + 1, chars.constData(), size_t(chars.size()));
        return *this;
    }
};

// Offsets used: 0 inuse=1, 4 left, 8 top=20, 12 width=100, 16 height=17, 24 kind=0, 96 size=10, 28
// font name, 104 text; offset 20 (black) and 100 (bold) stay zero.
RawRecord element(qint32 left, const QByteArray& text) {
    RawRecord r;
    r.i32(0, 1).i32(4, left).i32(8, 20).i32(12, 100).i32(16, 17).i32(24, 0).i32(96, 10);
    r.str(28, 5, "Arial").str(104, int(text.size()), text);
    return r;
}

// compress2 emits a zlib-wrapped stream (header plus Adler-32 trailer); compressBound sizes the
// buffer and the output is cut to the length actually produced.
QByteArray zlibStream(const QByteArray& payload, int level = 9) {
    uLongf len = compressBound(uLong(payload.size()));
    QByteArray out(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &len,
              reinterpret_cast<const Bytef*>(payload.constData()), uLong(payload.size()), level);
    out.truncate(qsizetype(len));
    return out;
}

QByteArray inflated(const QByteArray& stream) {
    // Output is capped at 4 MiB; the uncompress result code is not checked, only the produced
    // length is kept.
    QByteArray out(4 << 20, '\0');
    uLongf len = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
               reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()));
    out.truncate(qsizetype(len));
    return out;
}

// A stream of `megabytes` MiB of zeros, deflated a chunk at a time.
QByteArray zeroBomb(int megabytes) {
    // Each 1 MiB of zeros is fed with Z_NO_FLUSH and only the last with Z_FINISH; the inner loop
    // keeps draining while deflate fills the whole 64 KiB buffer, since a full buffer may mean
    // more output is pending.
    z_stream zs{};
    deflateInit(&zs, 9);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buf[65536];
    for (int i = 0; i < megabytes; ++i) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        zs.avail_in = uInt(zeros.size());
        const int flush = i + 1 == megabytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buf);
            zs.avail_out = sizeof buf;
            deflate(&zs, flush);
            out.append(buf, qsizetype(sizeof buf - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

} // namespace

// Expected layout: inuse 0, left 4, top 8, width 12, height 16, black 20, kind 24, font name 28
// (length byte then chars), size 96, bold 100, text 104; the memcpy reads the struct's bytes as
// they sit in memory.
TEST(BlankRecord, FieldsStandAtTheirFileOffsets) {
    BlankRecord r;
    r.inuse = 1;
    r.left = 0x01020304;
    r.top = -2;
    r.width = 726;
    r.height = 17;
    r.black = 1;
    r.kind = 2;
    r.setFontName(QStringLiteral("Arial"));
    r.size = 10;
    r.bold = 1;
    r.setTextString(QStringLiteral("Номер"));
    QByteArray b(360, '\0');
    std::memcpy(b.data(), &r, 360);

    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 0), 1);
    // 0x01020304 must appear as 04 03 02 01, proving little-endian storage regardless of host
    // order.
    EXPECT_EQ(b.mid(4, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 8), -2);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 12), 726);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 16), 17);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 20), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 24), 2);
    EXPECT_EQ(b[28], 5);
    EXPECT_EQ(b.mid(29, 5), QByteArray("Arial"));
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 96), 10);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 100), 1);
    EXPECT_EQ(b[104], 5);
    EXPECT_EQ(b.mid(105, 5), QByteArray("\xcd\xee\xec\xe5\xf0")); // "Номер" in cp1251
}

// The font name field holds at most 64 characters and the text at most 255; the length byte
// records the cut length.
TEST(BlankRecord, StringsAreCutToTheirFields) {
    BlankRecord r;
    r.setFontName(QString(70, u'F'));
    r.setTextString(QString(300, u'я'));
    EXPECT_EQ(r.fontname[0], 64);
    EXPECT_EQ(r.fontName(), QString(64, u'F'));
    EXPECT_EQ(r.text[0], 255);
    EXPECT_EQ(r.textString(), QString(255, u'я'));
}

// The length byte governs reading: "Arial Narrow" declared as 5 reads back as "Arial", and a
// declared 70 over the 64-byte field is capped at 64. Values 7 and 2 are stored as read but are
// not reported as black or bold.
TEST(BlankFile, OddRecordsReadAsTheFormatSays) {
    RawRecord odd = element(40, "Text");
    odd.i32(0, 0).i32(20, 7).i32(100, 2);               // inuse 0, black 7, bold 2
    odd.str(28, 5, "Arial Narrow").str(104, 4, "Text and what an older text left");
    RawRecord longName = element(60, "x");
    longName.str(28, 70, QByteArray(64, 'N'));          // a length byte the field cannot hold

    test::Sandbox box;
    // The payload is 2 × 360 + 4 bytes; the 4 trailing bytes are less than a record.
    const QString path = box.write("odd.zvqb", zlibStream(odd.bytes + longName.bytes + "tail"));
    auto render = std::make_unique<RenderTable>();
    const BlankRead read = readblank(path, *render);

    ASSERT_EQ(read.error, BlankError::none);
    ASSERT_EQ(render->count, 2); // the 4-byte tail is no record
    const BlankRecord& a = render->table.records[0];
    EXPECT_EQ(a.inuse, 0);
    EXPECT_EQ(a.black, 7);
    EXPECT_FALSE(a.isBlack());
    EXPECT_EQ(a.bold, 2);
    EXPECT_FALSE(a.isBold());
    EXPECT_EQ(a.left, 40);
    EXPECT_EQ(a.fontName(), QStringLiteral("Arial"));
    EXPECT_EQ(a.textString(), QStringLiteral("Text"));
    EXPECT_EQ(render->table.records[1].fontName(), QString(64, u'N'));
}

// A valid stream with no bytes is not an error and resets the count to zero, overwriting the
// preset 5.
TEST(BlankFile, EmptyPayloadIsABlankWithoutElements) {
    test::Sandbox box;
    const QString path = box.write("empty.zvqb", zlibStream({}));
    auto render = std::make_unique<RenderTable>();
    render->count = 5;
    EXPECT_EQ(readblank(path, *render).error, BlankError::none);
    EXPECT_EQ(render->count, 0);
}

// Truncated drops part of the Adler-32 trailer, bad checksum flips one bit in it, raw deflate
// strips the 2-byte zlib header, and bomb inflates to 64 MiB of zeros; all count as corrupt. Count
// and record 0 are preset so any partial write would show.
TEST(BlankFile, BadFilesLeaveTheRenderTableAsItWas) {
    test::Sandbox box;
    const QByteArray good = zlibStream(element(1, "a").bytes + element(2, "b").bytes);
    struct Case {
        const char* name;
        QByteArray bytes;
        BlankError error;
    };
    const Case cases[] = {
        {"garbage", "this is no zlib stream", BlankError::corrupt},
        {"truncated", good.left(good.size() - 6), BlankError::corrupt},
        {"bad checksum", good.left(good.size() - 1) + char(good.back() ^ 1), BlankError::corrupt},
        {"raw deflate", good.mid(2), BlankError::corrupt},
        {"bomb", zeroBomb(64), BlankError::corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = box.write(QString::fromLatin1(c.name) + ".zvqb", c.bytes);
        auto render = std::make_unique<RenderTable>();
        render->count = 1;
        render->table.records[0].left = 99;
        const BlankRead read = readblank(path, *render);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(render->count, 1);
        EXPECT_EQ(render->table.records[0].left, 99);
    }
    // A path that does not exist reports missing, distinct from corrupt, and also keeps the preset
    // count.
    auto render = std::make_unique<RenderTable>();
    render->count = 3;
    EXPECT_EQ(readblank(box.path() + "/none.zvqb", *render).error, BlankError::missing);
    EXPECT_EQ(render->count, 3);
}

// 600 records exceed the table: read.records reports all 600, cut is set, and only kBlankSlots are
// kept; index 512 still being present shows the table holds at least 513.
TEST(BlankFile, ABlankLongerThanTheTableKeepsItsFirstRecords) {
    QByteArray payload;
    for (int i = 0; i < 600; ++i)
        payload += element(i, "e").bytes;
    test::Sandbox box;
    const QString path = box.write("long.zvqb", zlibStream(payload));
    auto render = std::make_unique<RenderTable>();
    const BlankRead read = readblank(path, *render);
    EXPECT_EQ(read.error, BlankError::none);
    EXPECT_TRUE(read.cut);
    EXPECT_EQ(read.records, 600);
    ASSERT_EQ(render->count, kBlankSlots);
    EXPECT_EQ(render->table.records[512].left, 512);

    // 513 × 360 + 359 = 185039 bytes: 513 whole records plus a partial one, so exactly kBlankSlots
    // records fit and cut stays false.
    payload.truncate(513 * 360 + 359); // one partial record over: nothing is lost
    const BlankRead exact = readblank(box.write("exact.zvqb", zlibStream(payload)), *render);
    EXPECT_FALSE(exact.cut);
    EXPECT_EQ(exact.count, kBlankSlots);
    EXPECT_EQ(exact.records, kBlankSlots);
}

namespace {
// Elements share top 1200, a 100×20 size, Arial at size 9; only slot, left and text vary.
BlankElement make(int slot, int left, const QString& text = {}) {
    BlankElement e;
    e.slot = slot;
    e.rect = QRect(left, 1200, 100, 20);
    e.fontname = QStringLiteral("Arial");
    e.size = 9;
    e.text = text;
    return e;
}
} // namespace

// Slots 12, 2 and 7 are written; 600 and -1 are skipped. Records come out in slot order 2, 7, 12,
// so their left values read 1, 2, 3. The target differs from the blank in use, so the render table
// stays empty.
TEST(BlankFile, SavingCompactsSlotsInOrderAndWritesLevelOne) {
    test::Sandbox box;
    const QString path = box.path() + "/saved.zvqb";
    std::vector<BlankElement> elements = {make(12, 3), make(2, 1), make(7, 2), make(600, 9),
                                          make(-1, 9)};
    elements[0].black = true;
    elements[1].kind = 2;
    elements[1].bold = true;
    elements[2].fontname = QString(70, u'A');
    elements[2].text = QString(300, u'ж');
    auto render = std::make_unique<RenderTable>();
    const BlankSaveResult saved = saveblank(path, elements, box.path() + "/other.zvqb", *render);

    EXPECT_EQ(saved.status, BlankSave::saved);
    EXPECT_EQ(saved.written, 3);
    EXPECT_EQ(saved.skipped, 2);
    EXPECT_FALSE(saved.renderRefreshed);
    EXPECT_EQ(render->count, 0);

    const QByteArray file = test::readAll(path);
    ASSERT_GE(file.size(), 2);
    // 0x78 0x01 is the zlib header for the fastest compression level.
    EXPECT_EQ(file.left(2), QByteArray("\x78\x01"));
    const QByteArray payload = inflated(file);
    ASSERT_EQ(payload.size(), 3 * 360);
    // Slot order, not list order; every record marked in use.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(qFromLittleEndian<qint32>(payload.constData() + i * 360), 1);
        EXPECT_EQ(qFromLittleEndian<qint32>(payload.constData() + i * 360 + 4), i + 1);
    }
    const char* r0 = payload.constData();
    // r0 is slot 2, which carried kind 2 and bold.
    EXPECT_EQ(qFromLittleEndian<qint32>(r0 + 24), 2);  // kind
    EXPECT_EQ(qFromLittleEndian<qint32>(r0 + 100), 1); // bold
    EXPECT_EQ(qFromLittleEndian<qint32>(r0 + 96), 9);  // the size code as chosen
    // r1 is slot 7, whose 70-char name and 300-char text were cut to 64 and 255.
    const char* r1 = r0 + 360;
    EXPECT_EQ(uchar(r1[28]), 64);
    EXPECT_EQ(uchar(r1[104]), 255);
    // The third record, slot 12, is the one marked black.
    EXPECT_EQ(qFromLittleEndian<qint32>(r0 + 720 + 20), 1); // black

    // Loading the saved file back shows the cut text survives the round trip.
    auto back = std::make_unique<BlankTable>();
    EXPECT_EQ(loadblank(path, *back).count, 3);
    EXPECT_EQ(back->records[1].textString(), QString(255, u'ж'));
}

TEST(BlankFile, SavingTheBlankInUseRefreshesTheRenderTable) {
    test::Sandbox box;
    // blankpath appends the name and the .zvqb extension to the directory prefix.
    const QString path = blankpath(box.path() + "/", QStringLiteral("Мой бланк"));
    EXPECT_EQ(path, box.path() + "/Мой бланк.zvqb");
    auto render = std::make_unique<RenderTable>();
    const std::vector<BlankElement> one = {make(2, 5, QStringLiteral("ДатаНач"))};

    // Saving to the path also given as the blank in use reloads the render table from the new
    // file.
    BlankSaveResult saved = saveblank(path, one, path, *render);
    EXPECT_TRUE(saved.renderRefreshed);
    ASSERT_EQ(render->count, 1);
    EXPECT_EQ(render->table.records[0].textString(), QStringLiteral("ДатаНач"));

    // No elements: an empty payload, and the render table follows it.
    saved = saveblank(path, {}, path, *render);
    EXPECT_TRUE(saved.renderRefreshed);
    EXPECT_EQ(render->count, 0);
    EXPECT_EQ(inflated(test::readAll(path)).size(), 0);
}

// The file is made owner-read-only before saving; saveblank must report noAccess and keep the old
// bytes.
TEST(BlankFile, AReadOnlyBlankIsNotOverwritten) {
    test::Sandbox box;
    const QString path = box.write("locked.zvqb", "old");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    auto render = std::make_unique<RenderTable>();
    const BlankSaveResult saved = saveblank(path, std::vector{make(2, 1)}, path, *render);
    EXPECT_EQ(saved.status, BlankSave::noAccess);
    EXPECT_FALSE(saved.renderRefreshed);
    EXPECT_EQ(test::readAll(path), QByteArray("old"));
}

// At 96 dpi the size is unchanged; the 120 and 144 expectations equal size × 96 / dpi rounded
// down, e.g. 11 at 120 gives 8.8, so 8.
TEST(BlankRecord, ScreenFontSize) {
    for (int size = 8; size <= 25; ++size)
        EXPECT_EQ(screenfontsize(size, 96), size);
    const int at120[] = {6, 7, 8, 8, 9, 10, 11, 12, 12, 13, 14, 15, 16, 16, 17, 18, 19, 20};
    for (int size = 8; size <= 25; ++size)
        EXPECT_EQ(screenfontsize(size, 120), at120[size - 8]) << size;
    EXPECT_EQ(screenfontsize(10, 144), 6);
}

// The sheet here is 777 by 2205. Edges are held to kSheetReach beyond it and size to
// 1..kLargestFontSize, and other fields pass through. In "ending left of and above it", kMin +
// kMax = -1 for the right edge, so width is -1 + kFar = kFar - 1. In "right of and below it", kMax
// + kMax would overflow int, so the expected values require the edge sums to be formed without
// overflow. Negative extents become 0.
TEST(BlankRecord, HeldToTheSheetForUse) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kFar = kSheetReach;
    struct Case {
        const char* name;
        int left, top, width, height, size;
        int heldLeft, heldTop, heldWidth, heldHeight, heldSize;
    };
    const Case cases[] = {
        {"on the sheet", 25, 1111, 726, 17, 10, 25, 1111, 726, 17, 10},
        {"partly off", -100, -50, 300, 80, 25, -100, -50, 300, 80, 25},
        {"spanning the sheet", -1000000000, -1000000000, 2000000000, 2000000000, 10,
         -kFar, -kFar, 777 + 2 * kFar, 2205 + 2 * kFar, 10},
        {"ending left of and above it", kMin, kMin, kMax, kMax, 10,
         -kFar, -kFar, kFar - 1, kFar - 1, 10},
        {"right of and below it", kMax, kMax, kMax, kMax, 10, 777 + kFar, 2205 + kFar, 0, 0, 10},
        {"inverted", 100, 100, -50, kMin, 10, 100, 100, 0, 0, 10},
        {"no font size", 0, 0, 10, 10, kMin, 0, 0, 10, 10, 1},
        {"a giant font", 0, 0, 10, 10, kMax, 0, 0, 10, 10, kLargestFontSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlankRecord stored;
        stored.left = c.left;
        stored.top = c.top;
        stored.width = c.width;
        stored.height = c.height;
        stored.size = c.size;
        stored.kind = 2;
        stored.black = 7;
        stored.setTextString(QStringLiteral("01МерыЭлУст"));
        const BlankRecord held = heldToSheet(stored);
        EXPECT_EQ(held.left, c.heldLeft);
        EXPECT_EQ(held.top, c.heldTop);
        EXPECT_EQ(held.width, c.heldWidth);
        EXPECT_EQ(held.height, c.heldHeight);
        EXPECT_EQ(held.size, c.heldSize);
        EXPECT_EQ(held.kind, 2);
        EXPECT_EQ(held.black, 7);
        EXPECT_EQ(held.textString(), QStringLiteral("01МерыЭлУст"));
    }
}

// The render path holds records to the sheet, so left becomes -kSheetReach and size
// kLargestFontSize. loadblankstream keeps the stored values as they are.
TEST(BlankFile, TheRenderTableHoldsWhatTheEditorsReaderKeeps) {
    BlankRecord far;
    far.left = std::numeric_limits<int>::min();
    far.width = std::numeric_limits<int>::max();
    far.size = 1000;
    const QByteArray stream = deflateblank(std::vector{far});

    auto render = std::make_unique<RenderTable>();
    ASSERT_EQ(readblankstream(stream, *render).error, BlankError::none);
    ASSERT_EQ(render->count, 1);
    EXPECT_EQ(render->table.records[0].left, -kSheetReach);
    EXPECT_EQ(render->table.records[0].size, kLargestFontSize);

    auto table = std::make_unique<BlankTable>();
    ASSERT_EQ(loadblankstream(stream, *table).count, 1);
    EXPECT_EQ(table->records[0].left, far.left);
    EXPECT_EQ(table->records[0].width, far.width);
    EXPECT_EQ(table->records[0].size, 1000);
}
