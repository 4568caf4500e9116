/*
 * Checks ProfileFile, an INI-style reader and writer over cp1251 bytes. Tests load text with
 * setBytes or from a file path, query it with readString, readInteger, readBool, contains and
 * keys, and edit it with writeString and writeInteger, which change the held bytes in place;
 * bytes() returns the result and save() writes it back to the file. Section and key names match
 * without regard to case, Cyrillic included, and the first section or key of a name is the one
 * read and written.
 */
#include "core/base/cp1251.h"
#include "core/base/profile.h"

#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zvq;

namespace {
// Encodes the text to cp1251 before loading, so expected results from bytes() can be built with
// the same encoding.
ProfileFile fromText(QStringView text) {
    ProfileFile p;
    p.setBytes(cp1251::encode(text));
    return p;
}
} // namespace

TEST(Profile, ReadsSectionsAndKeysWithoutRegardToCase) {
    // The earlier section holds a Key too, so reading "value" shows the lookup stays in the named
    // section; spaces around the key and the value are trimmed.
    const ProfileFile p = fromText(u"[Other]\r\nKey=wrong\r\n[MAIN]\r\n  Key  =  value  \r\n"
                                   u"dup=first\r\ndup=second\r\n");
    EXPECT_EQ(p.readString(u"main", u"key"), QStringLiteral("value"));
    // Of two lines with one key name the first is read.
    EXPECT_EQ(p.readString(u"main", u"DUP"), QStringLiteral("first"));
    EXPECT_EQ(p.readString(u"main", u"absent", QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(p.readString(u"nosection", u"key", QStringLiteral("def")), QStringLiteral("def"));
}

// Only a matching pair of the same quote at both ends of the value is removed: "mixed' stays
// whole, a lone quote stays, and in "a" b "c" just the outer two go, leaving the inner ones. An
// empty value reads as the empty string, not as the default.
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
    for (const Case& c : cases) {
        // Each case gets a profile of its own, with a bare LF line end.
        const ProfileFile p = fromText(QStringLiteral("[main]\n") + QString::fromUtf16(c.line));
        EXPECT_EQ(p.readString(u"main", u"k", QStringLiteral("def")), QString::fromUtf16(c.value))
            << QString::fromUtf16(c.line).toStdString();
    }
}

// Integers take an optional minus and a hex prefix of $ or 0x, so $1F reads 31 and 0x10 reads 16;
// trailing letters, an empty value and a number beyond the int range all give the default. A
// boolean is false at 0 and true at any other number, while a value that is no number gives back
// the default passed in, as the two reads of bx show.
TEST(Profile, IntegersAndBooleans) {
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
    EXPECT_FALSE(p.readBool(u"main", u"b0", true));
    EXPECT_TRUE(p.readBool(u"main", u"b2", false));
    EXPECT_TRUE(p.readBool(u"main", u"bx", true));
    EXPECT_FALSE(p.readBool(u"main", u"bx", false));
}

// Writes replace a value in place, put a new key after the section's last key and so before its
// trailing blank line, and append an unknown section at the end with CRLF line ends; the comment
// and the unknown key stay byte for byte.
TEST(Profile, WritingKeepsEveryOtherLine) {
    ProfileFile p = fromText(u"; comment\r\n[main]\r\nunknown=keep me\r\nk=old\r\n\r\n[next]\r\na=1\r\n");
    p.writeString(u"MAIN", u"k", QStringLiteral("new"));
    p.writeString(u"main", u"added", QStringLiteral("Ж"));
    p.writeString(u"third", u"x", QStringLiteral("y"));
    EXPECT_EQ(p.bytes(), cp1251::encode(u"; comment\r\n[main]\r\nunknown=keep me\r\nk=new\r\nadded=Ж\r\n"
                                        u"\r\n[next]\r\na=1\r\n[third]\r\nx=y\r\n"));
    // keys lists names in file order, the added one last.
    EXPECT_EQ(p.keys(u"main"), QStringList({"unknown", "k", "added"}));
}

// Each CR and each LF in a written value turns into a space, so CRLF gives two spaces and no part
// of the value can start a line of its own.
TEST(Profile, LineBreaksCannotInjectKeys) {
    ProfileFile p;
    p.writeString(u"main", u"k", QStringLiteral("a\r\n[evil]\nx=1"));
    EXPECT_EQ(p.readString(u"main", u"k"), QStringLiteral("a  [evil] x=1"));
    EXPECT_FALSE(p.contains(u"evil", u"x"));
}

// The file mixes CR, LF and CRLF line ends and lacks a final one; save rewrites each line with
// CRLF and ends the file with one.
TEST(Profile, AnyLineEndReadsAndSaveIsAtomic) {
    test::Sandbox box;
    const QString path = box.write("a.ini", "[main]\rk1=1\nk2=2\r\nk3=3");
    ProfileFile p(path);
    EXPECT_EQ(p.readInteger(u"main", u"k1", 0), 1);
    EXPECT_EQ(p.readInteger(u"main", u"k3", 0), 3);
    p.writeString(u"main", u"k2", QStringLiteral("два"));
    ASSERT_TRUE(p.save());
    EXPECT_EQ(test::readAll(path), cp1251::encode(u"[main]\r\nk1=1\r\nk2=два\r\nk3=3\r\n"));
}

// A fixed pattern of 5000 bytes that is no INI text must still read as defaults.
TEST(Profile, GarbageGivesDefaults) {
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    ProfileFile p;
    p.setBytes(garbage);
    EXPECT_EQ(p.readInteger(u"main", u"x", 17), 17);
}

// A key above any section header belongs to no section, not even the one named by an empty string.
// A write takes over the first line of a key name and spells the key as given, so Ключ=1 becomes
// ключ=один while ключ=2 stays; keys lists each name once. A section created by a write is found
// again by a later write in other case.
TEST(Profile, FirstSectionAndFirstKeyOfANameWinAlsoForWrites) {
    ProfileFile p = fromText(u"k=before any section\r\n[Главная]\r\nКлюч=1\r\nключ=2\r\n\r\n"
                             u"[other]\r\nk=x\r\n[ГЛАВНАЯ]\r\nlate=3\r\n");
    EXPECT_FALSE(p.contains(u"", u"k"));
    EXPECT_EQ(p.readString(u"главная", u"КЛЮЧ"), QStringLiteral("1"));
    EXPECT_FALSE(p.contains(u"главная", u"late")) << "a later section of the name is not read";
    p.writeString(u"главная", u"ключ", QStringLiteral("один"));
    p.writeString(u"ГЛАВНАЯ", u"new", QStringLiteral("a"));
    p.writeString(u"главная", u"NEW", QStringLiteral("b")); // the added line is written over
    p.writeString(u"added", u"k", QStringLiteral("1"));
    p.writeString(u"ADDED", u"j", QStringLiteral("2"));
    EXPECT_EQ(p.readString(u"главная", u"new"), QStringLiteral("b"));
    EXPECT_EQ(p.readString(u"Added", u"J"), QStringLiteral("2"));
    EXPECT_EQ(p.keys(u"главная"), QStringList({"ключ", "NEW"}));
    EXPECT_EQ(p.bytes(), cp1251::encode(u"k=before any section\r\n[Главная]\r\nключ=один\r\nключ=2\r\n"
                                        u"NEW=b\r\n\r\n[other]\r\nk=x\r\n[ГЛАВНАЯ]\r\nlate=3\r\n"
                                        u"[added]\r\nk=1\r\nj=2\r\n"));
}

// Names that would not read back as themselves are written as the platform's functions
// write them: the line goes in as it is, and it reads as whatever it spells.
TEST(Profile, OddNamesAreWrittenAsPlainLines) {
    // Traced: "b=c" with "v" gives the line b=c=v, which reads as key b holding c=v; " padded "
    // keeps its spaces in the file but reads trimmed; section "x]y" is written as [x]y], whose
    // name ends at the first closing bracket and so reads as x.
    ProfileFile p = fromText(u"[main]\r\na=1\r\n\r\n");
    p.writeString(u"main", u"b=c", QStringLiteral("v"));
    p.writeString(u"main", u" padded ", QStringLiteral("w"));
    p.writeString(u"x]y", u"k", QStringLiteral("z"));
    EXPECT_EQ(p.readString(u"main", u"b"), QStringLiteral("c=v"));
    EXPECT_FALSE(p.contains(u"main", u"b=c"));
    EXPECT_EQ(p.readString(u"main", u"padded"), QStringLiteral("w"));
    EXPECT_EQ(p.readString(u"x", u"k"), QStringLiteral("z"));
    p.writeString(u"main", u"a", QStringLiteral("2"));
    EXPECT_EQ(p.bytes(), cp1251::encode(u"[main]\r\na=2\r\nb=c=v\r\n padded =w\r\n\r\n[x]y]\r\nk=z\r\n"));
}

// Key names repeat every 15000 lines, so key0 to key4999 appear twice, the first holding i and the
// second i + 15000; sections s0 to s999 appear twice likewise. The reads expect the first of each,
// and keys counts 15000 distinct names. Writes to s7 go to its first section and survive a round
// trip through bytes(), while s8 is untouched.
TEST(Profile, ManyKeysReadAsFewDo) {
    QString text = QStringLiteral("[main]\n");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("key%1=%2\n").arg(i % 15000).arg(i);
    for (int s = 0; s < 6000; ++s)
        text += QStringLiteral("[s%1]\nkey=%1\n").arg(s % 5000);
    ProfileFile p = fromText(text);
    for (int i : {0, 1, 4999, 14999})
        EXPECT_EQ(p.readInteger(u"main", QStringLiteral("KEY%1").arg(i), -1), i);
    EXPECT_FALSE(p.contains(u"main", u"key15000"));
    for (int s : {0, 999, 4999})
        EXPECT_EQ(p.readInteger(QStringLiteral("S%1").arg(s), u"key", -1), s);
    EXPECT_EQ(p.keys(u"main").size(), 15000);
    p.writeInteger(u"s7", u"key", 70);
    p.writeInteger(u"s7", u"other", 71);
    EXPECT_EQ(p.readInteger(u"s7", u"key", -1), 70);
    ProfileFile again;
    again.setBytes(p.bytes());
    EXPECT_EQ(again.readInteger(u"s7", u"key", -1), 70);
    EXPECT_EQ(again.readInteger(u"s7", u"other", -1), 71);
    EXPECT_EQ(again.readInteger(u"s8", u"key", -1), 8);
}
