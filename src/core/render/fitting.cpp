#include "core/render/fitting.h"

#include "core/base/twodigits.h"
#include "core/render/hyper.h"
#include "core/render/pagedraw.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace zvq {
namespace {

constexpr int kDashPairs = 701;

QString pairs(int n) { return QStringLiteral(" -").repeated(n); }

// The element of the blank whose whole text is `name`; the last of several counts.
const BlankRecord* findElement(std::span<const BlankRecord> blank, const QString& name) {
    const BlankRecord* found = nullptr;
    for (const BlankRecord& e : blank)
        if (e.textString() == name)
            found = &e;
    return found;
}

// Whether a kept layout was made for this element: the same record, byte for byte.
bool sameElement(const BlankRecord& a, const BlankRecord& b) {
    return std::memcmp(&a, &b, sizeof(BlankRecord)) == 0;
}

} // namespace

QString dashName() { return pairs(37); }

qreal Fitter::Measure::advance(QChar c) {
    auto it = advances.constFind(c.unicode());
    if (it == advances.constEnd())
        it = advances.insert(c.unicode(), precise.horizontalAdvance(c));
    return *it;
}

Fitter::Measure& Fitter::measure(const BlankRecord& element, int size, bool bold, bool italic) {
    const QString key = element.fontName() + u'|' + QString::number(size) + u'|' +
                        QString::number(bold) + QString::number(italic);
    auto it = measures_.find(key);
    if (it == measures_.end()) {
        // Measured on a page surface, so the metrics are those of the drawing.
        static const QImage device = newpage();
        const QFont font = pagefont(element.fontName(), size, bold, italic);
        it = measures_.insert(key, Measure{QFontMetrics(font, &device), QFontMetricsF(font, &device), {}});
    }
    return *it;
}

qsizetype Fitter::shownCharacters(const BlankRecord& element, int size, bool italic, QStringView line) {
    const QFontMetrics& fm = measure(element, size, element.isBold(), italic).exact;
    // Drawn from one pixel inside the left edge; the right edge is the element's own.
    const qint64 room = qint64(element.width) - 1;
    if (fm.horizontalAdvance(line.toString()) <= room)
        return line.size();
    qsizetype low = 0;
    qsizetype high = line.size(); // low characters fit, high do not
    while (high - low > 1) {
        const qsizetype mid = (low + high) / 2;
        (fm.horizontalAdvance(line.left(mid).toString()) <= room ? low : high) = mid;
    }
    return low;
}

std::pair<QString, QString> Fitter::fitLine(const BlankRecord& element, const QString& text) {
    const qsizetype len = text.size();
    if (len < 2)
        return {text, QString()};
    Measure& m = measure(element, element.size, element.isBold(), true);
    const qint64 usable = qint64(element.width) - element.size;
    auto exact = [&](qsizetype count) {
        return m.exact.horizontalAdvance(text.left(count));
    };

    // Estimate the prefix widths from the characters' advances, then settle the answer
    // with exact measurements around the estimate: the result is what measuring every
    // prefix would give, at the cost of a few short measurements.
    qsizetype n = 0;
    qreal sum = 0;
    while (n < len && sum + m.advance(text[n]) < usable - 1)
        sum += m.advance(text[n++]);
    if (n == len && exact(len) < usable)
        return {text, QString()}; // the whole text is narrower than the usable width
    n = std::min(n, len - 1);
    while (n + 1 < len && exact(n + 1) < usable)
        ++n;
    while (n > 0 && exact(n) >= usable)
        --n;
    n = std::max<qsizetype>(n, 2); // at least one character per line

    // Positions are 1-based: character p is text[p - 1].
    qsizetype b = 1;
    for (qsizetype p = n; p >= 2; --p)
        if (text[p - 1] == u' ' || text[p - 1] == u',') {
            b = p;
            break;
        }
    QString suffix;
    if (options_.hyphenate && n - b >= 2) {
        for (qsizetype p = n; p >= b; --p)
            if (mayHyphenateAfter(text, p)) {
                b = p + 1;
                suffix = QStringLiteral("-");
                break;
            }
    }
    if (b < 2) {
        b = n;
        suffix = QStringLiteral("-");
    }
    QString rest = text.mid(b - 1);
    qsizetype blanks = 0;
    while (blanks < rest.size() && rest[blanks] == u' ')
        ++blanks;
    return {text.left(b - 1) + suffix, rest.mid(blanks)};
}

QString Fitter::dashFill(const BlankRecord& element, const QString& line) {
    if (!options_.dashes)
        return line;
    if (line.endsWith(u'-'))
        return line;
    const QFontMetrics& fm = measure(element, element.size, false, true).exact;
    const qint64 target = qint64(element.width) - 16;
    QString out = line + u' ';
    // The line goes into an element of at most 255 characters: dashes beyond that would be
    // cut off, so an element however wide gets no more dashes than fill its text.
    const qsizetype room = BlankRecord::kTextMax - out.size();
    if (room <= 0)
        return out;
    const int most = int((room + 1) / 2);
    // "- " pairs are measured once and then checked, which finds the same first length
    // that reaches the target as measuring after every pair would.
    const int start = fm.horizontalAdvance(out);
    if (start >= target)
        return out;
    const int pair = std::max(1, fm.horizontalAdvance(QStringLiteral("- ")));
    int k = int(std::clamp<qint64>((target - start + pair - 1) / pair, 1, most));
    auto width = [&](int pairsCount) {
        return fm.horizontalAdvance(out + QStringLiteral("- ").repeated(pairsCount));
    };
    while (k > 1 && width(k - 1) >= target)
        --k;
    while (k < most && width(k) < target)
        ++k;
    return out + QStringLiteral("- ").repeated(k);
}

void Fitter::layMeasures(PermitValues& v, const std::array<const BlankRecord*, kMeasureColumns>& elements) {
    MeasuresLayout& kept = measuresLayout_;
    bool same = kept.valid && kept.options == options_ && kept.cells == v.measureCells;
    for (int c = 0; c < kMeasureColumns && same; ++c)
        same = sameElement(kept.elements[std::size_t(c)], *elements[std::size_t(c)]);
    if (same) {
        v.measureLines = kept.lines;
        v.measureCut = kept.cut;
        return;
    }
    // The rows are cut as long as any text is left, beyond the 23 lines too: the lines
    // past the last are not shown, but what they would have held is reported.
    int lastRow = -1;
    for (int r = 0; r < kMeasureRows; ++r)
        for (int c = 0; c < 3; ++c)
            if (!v.measureCells[c][r].isEmpty())
                lastRow = r;
    int next[3] = {0, 0, 0};
    for (int r = 0; r < kMeasureRows && (next[0] < kMeasureLines || r <= lastRow); ++r) {
        for (int c = 0; c < 3; ++c) {
            QString rest = v.measureCells[c][r];
            do {
                QString line;
                std::tie(line, rest) = fitLine(*elements[std::size_t(c)], rest);
                const int row = line.isEmpty() ? -1 : r;
                if (next[c] < kMeasureLines) {
                    v.measureLines[c][next[c]] = line;
                    v.measureCut.rows[c][next[c]] = row;
                } else if (row >= 0) {
                    v.measureCut.rowsBeyond[c].push_back(row);
                }
                ++next[c];
            } while ((next[c] < kMeasureLines || r <= lastRow) && !rest.isEmpty());
        }
        const int line = std::max({next[0], next[1], next[2]});
        std::fill(std::begin(next), std::end(next), line);
    }
    for (int c = 0; c < 3; ++c)
        for (QString& line : v.measureLines[c])
            line = dashFill(*elements[std::size_t(c)], line);
    kept.valid = true;
    kept.options = options_;
    for (int c = 0; c < kMeasureColumns; ++c)
        kept.elements[std::size_t(c)] = *elements[std::size_t(c)];
    kept.cells = v.measureCells;
    kept.lines = v.measureLines;
    kept.cut = v.measureCut;
}

// A family's lines from its first and later elements. Every line begins where the rest
// before it began, since the rest is always a tail of the text; a line that begins within
// the text itself, not in its dashes, holds some of it.
void Fitter::layFamily(FamilyLayout& kept, std::array<QString, kLineCount>& lines, FamilyCut& cut,
                       const BlankRecord* first, const BlankRecord* later, const QString& text,
                       const QString& dashes) {
    lines.fill(QString());
    cut = FamilyCut();
    if (!first || !later)
        return;
    if (kept.valid && kept.options == options_ && kept.text == text && kept.dashes == dashes &&
        sameElement(kept.first, *first) && sameElement(kept.later, *later)) {
        lines = kept.lines;
        cut = kept.cut;
        return;
    }
    const qsizetype whole = text.size() + (text.isEmpty() ? 0 : dashes.size());
    QString rest = text.isEmpty() ? text : text + dashes;
    for (int i = 0; i < kLineCount && !rest.isEmpty(); ++i) {
        const qsizetype start = whole - rest.size();
        if (start < text.size())
            cut.starts[i] = start;
        std::tie(lines[i], rest) = fitLine(i == 0 ? *first : *later, rest);
    }
    // What is left of the text itself, without the dashes, needs lines the family lacks.
    const qsizetype left = rest.size() - (text.isEmpty() ? 0 : dashes.size());
    if (left > 0) {
        cut.beyondFrom = text.size() - left;
        for (QString lost = text.right(left); !lost.isEmpty(); ++cut.linesBeyond)
            lost = fitLine(*later, lost).second;
    }
    kept = FamilyLayout{true, options_, *first, *later, text, dashes, lines, cut};
}

void Fitter::splitLists(PermitValues& v, std::span<const BlankRecord> blank) {
    // A blank uses a handful of fonts for its families; a fitter that has seen many blanks
    // starts afresh.
    if (measures_.size() > 64)
        measures_.clear();
    // Safety measures: three columns cut row by row, each row starting on the same line.
    for (auto& column : v.measureLines)
        column.fill(QString());
    v.measureCut = MeasureCut();
    const QString stems[3] = {QStringLiteral("01МерыЭлУст"), QStringLiteral("01МерыЧтоГде"),
                              QStringLiteral("01МерыОгорЗ")};
    std::array<const BlankRecord*, kMeasureColumns> measures;
    for (int c = 0; c < 3; ++c)
        measures[std::size_t(c)] = findElement(blank, stems[c]);
    if (measures[0] && measures[1] && measures[2])
        layMeasures(v, measures);

    if (options_.dashes)
        for (int i = 0; i < kBrigadeSize; ++i)
            if (v.brigadeNames[i].isEmpty())
                v.brigadeNames[i] = dashName();

    const QString filler = options_.dashes ? pairs(kDashPairs) : QString();
    auto numbered = [&](int line, const char* stem) {
        return findElement(blank, twoDigits(line) + QString::fromUtf8(stem));
    };
    layFamily(families_[0], v.brigadeLines, v.brigadeCut, numbered(1, "БригадаСп"),
              numbered(2, "БригадаСп"), v.brigadeText, filler);
    layFamily(families_[1], v.placeLines, v.placeCut, numbered(1, "МестСодерж"),
              numbered(2, "МестСодерж"), v.placeText, filler);
    layFamily(families_[2], v.instructionLines, v.instructionCut, numbered(1, "ОтдУказ"),
              numbered(2, "ОтдУказ"), v.instructionsText, filler);
    const BlankRecord* daily = numbered(1, "ЕжМест");
    layFamily(families_[3], v.dailyLines, v.dailyCut, daily, daily, v.dailyPlaceText, QString());
}

} // namespace zvq
