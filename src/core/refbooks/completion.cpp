/*
 * Completes typed text against the lines of one book file. The constructor trims each line of
 * blanks and tabs and stores a lower-cased key beside it, so the two lists share indices.
 * complete() walks the keys in file order, and completeTyped() retries through the
 * Latin-to-Cyrillic layout when the text as typed matches nothing.
 */
#include "core/refbooks/completion.h"

#include "core/base/cp1251.h"
#include "core/refbooks/keyboardlayout.h"

namespace zvq {
namespace {

QString trimmedLine(const QString& line) {
    qsizetype from = 0;
    qsizetype to = line.size();
    // Only spaces and tabs count as blanks, so " \tабв " becomes "абв" while other whitespace
    // stays.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(line[from]))
        ++from;
    while (to > from && blank(line[to - 1]))
        --to;
    return line.mid(from, to - from);
}

} // namespace

BookLines::BookLines(const QStringList& fileLines) {
    lines_.reserve(fileLines.size());
    keys_.reserve(fileLines.size());
    for (const QString& l : fileLines) {
        lines_.append(trimmedLine(l));
        // keys_[i] always belongs to lines_[i]: complete() matches on the key but returns the
        // line.
        keys_.append(cp1251::toLower(lines_.back()));
    }
}

std::optional<QString> BookLines::complete(const QString& search) const {
    const QString wanted = cp1251::toLower(search);
    for (qsizetype i = 0; i < keys_.size(); ++i)
        if (keys_[i].startsWith(wanted))
            return lines_[i];
    return std::nullopt;
}

std::optional<QString> BookLines::completeTyped(const QString& typed) const {
    if (std::optional<QString> asTyped = complete(typed))
        return asTyped;
    return complete(latintocyr(typed));
}

} // namespace zvq
