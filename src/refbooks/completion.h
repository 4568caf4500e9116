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

private:
    QStringList lines_;
    QStringList keys_;
};

} // namespace zvq
