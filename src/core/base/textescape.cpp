/*
 * Turns backslash, CR, LF and TAB into two-character escapes and back. The decoder reads each
 * backslash together with the character after it as one unit, left to right.
 */
#include "core/base/textescape.h"

namespace zvq {

QString escapeControls(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeControls(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash as the last character has nothing after it to escape and is kept as it is,
        // so "a\" reads back as "a\".
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar n = text[++i];
        switch (n.unicode()) {
        case 'r': out += u'\r'; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        default: out += n; // "\\" and any other escaped character stand for themselves
        }
    }
    return out;
}

} // namespace zvq
