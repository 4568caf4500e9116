#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace zvq {

// The character that stands for the byte 0x00 on the server: "␀".
inline constexpr char32_t kZeroStandIn = 0x2400;

// Values are cp1251 bytes in the program and UTF-8 text on the server, through the
// program's own cp1251 table. A server's text cannot hold the character U+0000, so the
// byte 0x00 is stored as U+2400 ("␀") and read back as 0x00; cp1251 has no byte for
// U+2400, so no other value turns into it and every value a record can hold comes back
// exactly.
QByteArray toServerText(QByteArrayView bytes);
QByteArray fromServerText(QByteArrayView text);

// A whole number as the server writes it (a count, a position, a transaction id); 0 for
// anything that is not one.
qint64 serverNumber(QByteArrayView text);

// One field of a COPY text row (escaped UTF-8) written at `out` in the journal file's
// encoding: a length byte, then at most 255 cp1251 bytes; returns the end. A character
// never takes more bytes in the file than in the row, so one byte more than the row's
// field is room enough.
char* writeCopyValue(char* out, const char* p, const char* end);
// The COPY text form of one value: backslash, tab, LF and CR escaped.
void appendCopyField(QByteArray& out, QByteArrayView text);

} // namespace zvq
