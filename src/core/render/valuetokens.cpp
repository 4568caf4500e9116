/*
 * Splits a value into its blank-separated tokens, each with its start offset and a core without
 * trailing commas, semicolons and colons. `rebuilt` then puts new texts in place of chosen tokens
 * and copies every blank and every untouched token from the value as it stood.
 */
#include "core/render/valuetokens.h"

#include <algorithm>

namespace zvq::valuetokens {

QList<Token> tokensOf(QStringView value) {
    QList<Token> out;
    qsizetype i = 0;
    while (i < value.size()) {
        if (value[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < value.size() && value[j] != u' ')
            ++j;
        Token t;
        t.start = i;
        t.text = value.mid(i, j - i);
        qsizetype end = t.text.size();
        while (end > 0 &&
               (t.text[end - 1] == u',' || t.text[end - 1] == u';' || t.text[end - 1] == u':'))
            --end;
        t.core = t.text.left(end);
        out << t;
        i = j;
    }
    return out;
}

// The tokens must come from `tokensOf` of this same value. Sorting the changes by token index
// keeps `done` moving forward, since tokens lie in order of their starts.
QString rebuilt(QStringView value, const QList<Token>& tokens, Changes changes) {
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out;
    out.reserve(value.size() + 16);
    qsizetype done = 0;
    for (const auto& [index, text] : changes) {
        const Token& t = tokens[index];
        out += value.mid(done, t.start - done);
        out += text;
        done = t.start + t.text.size();
    }
    out += value.mid(done);
    return out;
}

} // namespace zvq::valuetokens
