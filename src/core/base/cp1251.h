#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1251, the code page of every text file and record the program stores.
// Our own table, so the result never depends on which codecs the platform carries.
namespace zvq::cp1251 {

// Every byte maps to one character, so decoding never fails and round-trips.
QString decode(QByteArrayView bytes);

// A character with no cp1251 byte becomes '?' (one '?' per code point).
QByteArray encode(QStringView text);

// The byte of one character, or '?' when it has none.
char encodeChar(char32_t codePoint);
char32_t decodeChar(unsigned char byte);

// Lower-casing as the code page defines it: Latin and Cyrillic letters only.
QChar toLower(QChar c);
QString toLower(QStringView text);

// The number of bytes the text takes in cp1251 (one per code point).
qsizetype byteLength(QStringView text);

// The longest prefix of the text that takes at most maxBytes bytes in cp1251.
QString truncated(const QString& text, qsizetype maxBytes);

} // namespace zvq::cp1251
