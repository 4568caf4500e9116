#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zvq {

// The lines of one book file as the picker's completion searches them: each line without
// its leading and trailing blanks and tabs, and that text lower-cased (Windows-1251),
// prepared once so a keystroke costs one pass of prefix comparisons.
class BookLines {
public:
    BookLines() = default;
    explicit BookLines(const QStringList& fileLines);

    bool empty() const { return lines_.isEmpty(); }

    // The first line, in file order, that begins with `search` with case ignored; groups
    // and entries alike. The line comes back trimmed, in its own case.
    std::optional<QString> complete(const QString& search) const;

    // What a picker offers for the text typed so far: the first line that begins with the
    // text as typed, and only when none does, the first that begins with the text read
    // through the Latin layout (latintocyr). Punctuation typed in the Russian layout
    // ("0.4") therefore completes as it stands, while Latin keys still find Cyrillic lines.
    // Both searches compare as many characters as were typed.
    std::optional<QString> completeTyped(const QString& typed) const;

private:
    QStringList lines_;
    QStringList keys_;
};

} // namespace zvq
