/*
 * Checks the single-byte Cyrillic code page: every byte round-trips, known byte and character
 * pairs map both ways, a character with no byte becomes '?', and lower-casing and byte-count
 * truncation behave as expected.
 */
#include "core/base/cp1251.h"

#include <gtest/gtest.h>

using namespace zvq;

TEST(Cp1251, EveryByteRoundTrips) {
    QByteArray all;
    // All 256 values are used, so a byte that decoded to nothing or to two characters would change
    // the size or break the round trip.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1251::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1251::encode(text), all);
}

TEST(Cp1251, KnownCharacters) {
    struct Case {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {{0xC0, u'А'}, {0xFF, u'я'}, {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xB9, u'№'},
                 {0x96, u'–'}, {0x97, u'—'}, {0xAB, u'«'}, {0xBB, u'»'}, {0x88, u'€'},
                 {0x85, u'…'}, {0xA0, 0x00A0}, {0x41, u'A'}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp1251::decode(QByteArray(1, char(c.byte))), QString(QChar(c.unicode)))
            << int(c.byte);
        EXPECT_EQ(cp1251::encode(QString(QChar(c.unicode))), QByteArray(1, char(c.byte)))
            << int(c.byte);
    }
}

TEST(Cp1251, CharactersWithoutAByteBecomeQuestionMarks) {
    // U+4E2D has no cp1251 byte, so it becomes '?'.
    EXPECT_EQ(cp1251::encode(u"a\u4E2Db"), QByteArray("a?b"));
    // A character outside the BMP is one code point, so one '?'.
    EXPECT_EQ(cp1251::encode(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    // byteLength counts the encoded bytes: x, one '?' and y make 3.
    EXPECT_EQ(cp1251::byteLength(QString::fromUtf8("x\xF0\x9F\x98\x80y")), 3);
}

TEST(Cp1251, LowerCaseCoversCyrillicAndLatin) {
    EXPECT_EQ(cp1251::toLower(u"ПС 110 КВ \"Прекрасная\" ABC Ёж ЇІЎ"),
              QStringLiteral("пс 110 кв \"прекрасная\" abc ёж їіў"));
    // Characters outside the code page are left alone.
    EXPECT_EQ(cp1251::toLower(u"Ω"), QStringLiteral("Ω"));
}

TEST(Cp1251, TruncatedCountsBytes) {
    // Each Cyrillic letter is one byte, so a limit of 3 keeps three letters, and a shorter string
    // is returned whole.
    EXPECT_EQ(cp1251::truncated(QStringLiteral("абвгд"), 3), QStringLiteral("абв"));
    EXPECT_EQ(cp1251::truncated(QStringLiteral("аб"), 3), QStringLiteral("аб"));
}
