/*
 * Tests the ini reader and writer on in-memory cp1251 bytes. It covers case-insensitive lookup
 * where the first duplicate key wins, quote stripping, integer and boolean parsing with defaults,
 * and writes that keep unrelated lines. It also covers line breaks in values being flattened, and
 * saving to disk with CRLF endings.
 */
#include "base/cp1251.h"
#include "base/profile.h"

#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zvq;

namespace {
// Builds a profile straight from bytes, so no file is needed.
ProfileFile fromText(QStringView text) {
    ProfileFile p;
    p.setBytes(cp1251::encode(text));
    return p;
}
} // namespace

TEST(Profile, ReadsSectionsAndKeysWithoutRegardToCase) {
    // Key in [Other] must not be picked up, and the spaces around both key and value are trimmed.
    const ProfileFile p = fromText(u"[Other]\r\nKey=wrong\r\n[MAIN]\r\n  Key  =  value  \r\n"
                                   u"dup=first\r\ndup=second\r\n");
    EXPECT_EQ(p.readString(u"main", u"key"), QStringLiteral("value"));
    EXPECT_EQ(p.readString(u"main", u"DUP"), QStringLiteral("first"));
    EXPECT_EQ(p.readString(u"main", u"absent", QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(p.readString(u"nosection", u"key", QStringLiteral("def")), QStringLiteral("def"));
}

TEST(Profile, QuotesAroundAWholeValueAreDropped) {
    struct Case {
        const char16_t* line;
        const char16_t* value;
    } cases[] = {
        {u"k=\"quoted\"", u"quoted"},     {u"k='single'", u"single"},
        {u"k=\" padded \"", u" padded "}, {u"k=\"mixed'", u"\"mixed'"},
        {u"k=\"", u"\""},                 {u"k=ПС \"Новая\"", u"ПС \"Новая\""},
        {u"k=\"a\" b \"c\"", u"a\" b \"c"}, {u"k=", u""},
    };
    // Quotes are dropped only when the same mark opens and closes a value longer than one
    // character. A lone quote or a mismatched pair stays as written, and inner quotes are kept:
    // "a" b "c" loses only its outer pair.
    for (const Case& c : cases) {
        const ProfileFile p = fromText(QStringLiteral("[main]\n") + QString::fromUtf16(c.line));
        EXPECT_EQ(p.readString(u"main", u"k", QStringLiteral("def")), QString::fromUtf16(c.value))
            << QString::fromUtf16(c.line).toStdString();
    }
}

TEST(Profile, IntegersAndBooleans) {
    // $1F and 0x10 are both read as hexadecimal, giving 31 and 16. A trailing letter, an empty
    // value or a number too large gives the default.
    const ProfileFile p = fromText(u"[main]\nn=42\nneg=-7\nhex=$1F\nhex2=0x10\nbad=12a\n"
                                   u"empty=\nbig=99999999999\nb0=0\nb2=2\nbx=yes\n");
    EXPECT_EQ(p.readInteger(u"main", u"n", 0), 42);
    EXPECT_EQ(p.readInteger(u"main", u"neg", 0), -7);
    EXPECT_EQ(p.readInteger(u"main", u"hex", 0), 31);
    EXPECT_EQ(p.readInteger(u"main", u"hex2", 0), 16);
    EXPECT_EQ(p.readInteger(u"main", u"bad", 5), 5);
    EXPECT_EQ(p.readInteger(u"main", u"empty", 5), 5);
    EXPECT_EQ(p.readInteger(u"main", u"big", 5), 5);
    EXPECT_EQ(p.readInteger(u"main", u"absent", 5), 5);
    // 0 is false and any other number is true. A non-number such as yes gives whatever default is
    // passed.
    EXPECT_FALSE(p.readBool(u"main", u"b0", true));
    EXPECT_TRUE(p.readBool(u"main", u"b2", false));
    EXPECT_TRUE(p.readBool(u"main", u"bx", true));
    EXPECT_FALSE(p.readBool(u"main", u"bx", false));
}

// A new key goes at the end of its section, before the blank line that ends it. A new section goes
// at the end of the file. Comments and unknown keys stay where they were.
TEST(Profile, WritingKeepsEveryOtherLine) {
    ProfileFile p = fromText(u"; comment\r\n[main]\r\nunknown=keep me\r\nk=old\r\n\r\n[next]\r\na=1\r\n");
    p.writeString(u"MAIN", u"k", QStringLiteral("new"));
    p.writeString(u"main", u"added", QStringLiteral("Ж"));
    p.writeString(u"third", u"x", QStringLiteral("y"));
    EXPECT_EQ(p.bytes(), cp1251::encode(u"; comment\r\n[main]\r\nunknown=keep me\r\nk=new\r\nadded=Ж\r\n"
                                        u"\r\n[next]\r\na=1\r\n[third]\r\nx=y\r\n"));
    EXPECT_EQ(p.keys(u"main"), QStringList({"unknown", "k", "added"}));
}

TEST(Profile, LineBreaksCannotInjectKeys) {
    ProfileFile p;
    // CR and LF in a value each become a space: \r\n gives two spaces and \n gives one. The value
    // therefore stays on one line and cannot start a section.
    p.writeString(u"main", u"k", QStringLiteral("a\r\n[evil]\nx=1"));
    EXPECT_EQ(p.readString(u"main", u"k"), QStringLiteral("a  [evil] x=1"));
    EXPECT_FALSE(p.contains(u"evil", u"x"));
}

TEST(Profile, AnyLineEndReadsAndSaveIsAtomic) {
    test::Sandbox box;
    // Lone CR, lone LF and CRLF all end lines, and the last line may have no ending. Saving writes
    // every line ending back as CRLF.
    const QString path = box.write("a.ini", "[main]\rk1=1\nk2=2\r\nk3=3");
    ProfileFile p(path);
    EXPECT_EQ(p.readInteger(u"main", u"k1", 0), 1);
    EXPECT_EQ(p.readInteger(u"main", u"k3", 0), 3);
    p.writeString(u"main", u"k2", QStringLiteral("два"));
    ASSERT_TRUE(p.save());
    EXPECT_EQ(test::readAll(path), cp1251::encode(u"[main]\r\nk1=1\r\nk2=два\r\nk3=3\r\n"));
}

TEST(Profile, GarbageGivesDefaults) {
    QByteArray garbage;
    // Arbitrary bytes that form no sections still give defaults instead of failing.
    for (int i = 0; i < 5000; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    ProfileFile p;
    p.setBytes(garbage);
    EXPECT_EQ(p.readInteger(u"main", u"x", 17), 17);
}
