/*
 * Converts journal values between the program's cp1251 bytes and the server's UTF-8 text, with
 * 0x00 carried as kZeroStandIn both ways, and reads numbers the server returns. writeCopyValue
 * parses one escaped COPY field straight into a length-prefixed file field through a
 * character-to-byte table built once on first use.
 */
#include "core/journal/servertext.h"

#include "core/base/cp1251.h"
#include "core/journal/journalrecord.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>

namespace zvq {
namespace {

// The cp1251 byte of every character of the basic plane ('?' when it has none), the
// stand-in of the byte 0x00 included: a load converts millions of characters.
const std::array<char, 0x10000>& byteOfChar() {
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> t{};
        for (char32_t c = 0; c < 0x10000; ++c)
            t[c] = cp1251::encodeChar(c);
        t[kZeroStandIn] = '\0';
        return t;
    }();
    return table;
}

} // namespace

QByteArray toServerText(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text += QChar(char16_t(b == 0 ? kZeroStandIn : cp1251::decodeChar(static_cast<unsigned char>(b))));
    return text.toUtf8();
}

QByteArray fromServerText(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    bool plain = true;
    for (char c : text)
        plain = plain && static_cast<unsigned char>(c) < 0x80;
    // Bytes below 0x80 mean the same in UTF-8 and cp1251, so text with none above is returned
    // unchanged, without decoding.
    if (plain)
        return text.toByteArray();
    for (const char32_t cp : QString::fromUtf8(text).toUcs4())
        out += cp == kZeroStandIn ? '\0' : cp1251::encodeChar(cp);
    return out;
}

qint64 serverNumber(QByteArrayView text) {
    qint64 v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Only text that is a number from end to end counts: "42" gives 42, while "42a", "" or a value
    // beyond qint64 give 0.
    return error == std::errc() && end == text.data() + text.size() ? v : 0;
}

char* writeCopyValue(char* out, const char* p, const char* end) {
    const std::array<char, 0x10000>& bytes = byteOfChar();
    char* const first = out + 1;
    char* d = first;
    // Each input byte yields at most one output byte, so the field ends at the input's length or
    // kJournalFieldMax, whichever is less.
    char* const stop = first + std::min<qsizetype>(end - p, kJournalFieldMax);
    while (p < end && d < stop) {
        const auto c = static_cast<unsigned char>(*p++);
        if (c < 0x80) {
            if (c != '\\' || p == end) {
                *d++ = char(c);
                continue;
            }
            switch (const char e = *p++) {
            case 'b': *d++ = '\b'; break;
            case 'f': *d++ = '\f'; break;
            case 'n': *d++ = '\n'; break;
            case 'r': *d++ = '\r'; break;
            case 't': *d++ = '\t'; break;
            case 'v': *d++ = '\v'; break;
            // Any other escaped byte stands for itself: "\\" gives one backslash; a backslash that
            // is the last byte is kept as it is.
            default: *d++ = e; break;
            }
            continue;
        }
        // A sequence of the server's UTF-8; what is not one, or lies beyond the basic
        // plane, has no cp1251 byte.
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        // For "Д", bytes D0 94: more is 1, cp starts as 0x10 and becomes 0x414. A stray
        // continuation byte gives -1; it alone is consumed and written as '?'.
        char32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : c & 0x1F;
        bool valid = more > 0 && end - p >= more;
        for (int i = 0; valid && i < more; ++i) {
            const auto f = static_cast<unsigned char>(p[i]);
            valid = (f & 0xC0) == 0x80;
            cp = (cp << 6) | (f & 0x3F);
        }
        if (valid)
            p += more;
        *d++ = valid && cp < 0x10000 ? bytes[cp] : '?';
    }
    *out = char(d - first);
    return d;
}

void appendCopyField(QByteArray& out, QByteArrayView text) {
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
}

} // namespace zvq
