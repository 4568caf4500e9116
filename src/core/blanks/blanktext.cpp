/*
 * Converts blank records to and from the tab-separated text form, one record per line.
 * parseBlankText splits the text into lines, drops a trailing CR, skips empty and '#' lines, and
 * hands each remaining line to parseLine. parseLine checks the field count, the numbers, the
 * encoding and the string lengths before it fills a BlankRecord. blankTextLine writes the fields
 * in the same order and escapes the two strings. Reading stops at the first bad line, keeping its
 * 1-based number and reason, or at a record past kBlankSlots.
 */
#include "core/blanks/blanktext.h"

#include "core/base/cp1251.h"
#include "core/base/textescape.h"

#include <QStringTokenizer>

#include <optional>
#include <utility>

namespace zvq {
namespace {

constexpr int kFields = 10;

// One line as a record; the reason when it is not one.
std::optional<BlankRecord> parseLine(QStringView line, QString& error) {
    // Nine tabs give ten fields; a line with no tab counts as one field, so a stray short line is
    // reported with its count.
    const qsizetype fields = line.count(u'\t') + 1;
    if (fields != kFields) {
        error = QStringLiteral("нужно 10 полей через TAB, а их %1").arg(fields);
        return std::nullopt;
    }
    QStringView f[kFields];
    int n = 0;
    // Empty parts are kept, and the count check guarantees exactly kFields parts, so n never runs
    // past the array.
    for (const QStringView part : QStringTokenizer(line, u'\t'))
        f[n++] = part;
    BlankRecord r;
    r.inuse = 1;
    // Each pair maps a field index to the member it fills; fields 6 and 9 are the two strings and
    // are left out here.
    const std::pair<int, std::int32_t*> numbers[] = {
        {0, &r.left},  {1, &r.top},  {2, &r.width}, {3, &r.height},
        {4, &r.black}, {5, &r.kind}, {7, &r.size},  {8, &r.bold},
    };
    for (const auto& [field, value] : numbers) {
        bool ok = false;
        *value = f[field].toInt(&ok);
        if (!ok) {
            // The reported field is 1-based: a bad value in index 7 (size) is reported as field 8.
            error = QStringLiteral("поле %1 не целое число: %2").arg(field + 1).arg(f[field]);
            return std::nullopt;
        }
    }
    const QString font = unescapeControls(f[6]);
    const QString text = unescapeControls(f[9]);
    for (const QString* s : {&font, &text}) {
        // A character the encoding cannot hold does not come back unchanged from the round trip,
        // so the line is refused.
        if (cp1251::decode(cp1251::encode(*s)) != *s) {
            error = QStringLiteral("символ вне кодировки Windows-1251: %1").arg(*s);
            return std::nullopt;
        }
    }
    // The limit is measured in encoded bytes after unescaping, so a written \t counts as a single
    // character.
    if (cp1251::byteLength(font) > BlankRecord::kFontNameMax) {
        error = QStringLiteral("имя шрифта длиннее %1 символов").arg(BlankRecord::kFontNameMax);
        return std::nullopt;
    }
    if (cp1251::byteLength(text) > BlankRecord::kTextMax) {
        error = QStringLiteral("текст длиннее %1 символов").arg(BlankRecord::kTextMax);
        return std::nullopt;
    }
    r.setFontName(font);
    r.setTextString(text);
    return r;
}

} // namespace

QString blankTextLine(const BlankRecord& r) {
    const QChar tab = u'\t';
    return QString::number(r.left) + tab + QString::number(r.top) + tab + QString::number(r.width) +
           tab + QString::number(r.height) + tab + QString::number(r.black) + tab +
           QString::number(r.kind) + tab + escapeControls(r.fontName()) + tab +
           QString::number(r.size) + tab + QString::number(r.bold) + tab +
           escapeControls(r.textString());
}

BlankText parseBlankText(QStringView text) {
    BlankText out;
    qsizetype number = 0;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        // Skipped lines are counted too, so errorLine matches the line numbering of the text.
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const std::optional<BlankRecord> r = parseLine(line, out.error);
        if (!r) {
            out.errorLine = number;
            return out;
        }
        // The limit is checked only after a line parses, so a bad line past the limit reports its
        // parse error rather than tooMany; either way, records keeps what was read before.
        if (out.records.size() == std::size_t(kBlankSlots)) {
            out.tooMany = true;
            return out;
        }
        out.records.push_back(*r);
    }
    return out;
}

} // namespace zvq
