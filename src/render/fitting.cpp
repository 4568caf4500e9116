#include "render/fitting.h"

#include "base/twodigits.h"
#include "render/hyper.h"
#include "render/pagedraw.h"

#include <QImage>

namespace zvq {
namespace {

constexpr int kDashPairs = 701;

QString pairs(int n) { return QStringLiteral(" -").repeated(n); }

// The element of the blank whose whole text is `name`; the last of several counts.
const TBlankRecord* findElement(std::span<const TBlankRecord> blank, const QString& name) {
    const TBlankRecord* found = nullptr;
    for (const TBlankRecord& e : blank)
        if (e.textString() == name)
            found = &e;
    return found;
}

} // namespace

QString dashName() { return pairs(37); }

qreal Fitter::Measure::advance(QChar c) {
    auto it = advances.constFind(c.unicode());
    if (it == advances.constEnd())
        it = advances.insert(c.unicode(), precise.horizontalAdvance(c));
    return *it;
}

Fitter::Measure& Fitter::measure(const TBlankRecord& element, bool bold) {
    const QString key = element.fontName() + u'|' + QString::number(element.size) + u'|' +
                        QString::number(bold);
    auto it = measures_.find(key);
    if (it == measures_.end()) {
        // Measured on a page surface, so the metrics are those of the drawing.
        static const QImage device = newpage();
        const QFont font = pagefont(element.fontName(), element.size, bold, true);
        it = measures_.insert(key, Measure{QFontMetrics(font, &device), QFontMetricsF(font, &device), {}});
    }
    return *it;
}

std::pair<QString, QString> Fitter::fitLine(const TBlankRecord& element, const QString& text) {
    const qsizetype len = text.size();
    if (len < 2)
        return {text, QString()};
    Measure& m = measure(element, element.isBold());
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

QString Fitter::dashFill(const TBlankRecord& element, const QString& line) {
    if (!options_.dashes)
        return line;
    if (line.endsWith(u'-'))
        return line;
    const QFontMetrics& fm = measure(element, false).exact;
    const qint64 target = qint64(element.width) - 16;
    QString out = line + u' ';
    // The line goes into an element of at most 255 characters: dashes beyond that would be
    // cut off, so an element however wide gets no more dashes than fill its text.
    const qsizetype room = TBlankRecord::kTextMax - out.size();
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

void Fitter::splitLists(TPermitValues& v, std::span<const TBlankRecord> blank) {
    // A blank uses a handful of fonts for its families; a fitter that has seen many blanks
    // starts afresh.
    if (measures_.size() > 64)
        measures_.clear();
    // Safety measures: three columns cut row by row, each row starting on the same line.
    for (auto& column : v.measureLines)
        column.fill(QString());
    const QString stems[3] = {QStringLiteral("01МерыЭлУст"), QStringLiteral("01МерыЧтоГде"),
                              QStringLiteral("01МерыОгорЗ")};
    const TBlankRecord* measures[3];
    for (int c = 0; c < 3; ++c)
        measures[c] = findElement(blank, stems[c]);
    if (measures[0] && measures[1] && measures[2]) {
        int next[3] = {0, 0, 0};
        for (int r = 0; r < kMeasureRows; ++r) {
            for (int c = 0; c < 3; ++c) {
                QString rest = v.measureCells[c][r];
                do {
                    std::tie(v.measureLines[c][next[c]], rest) = fitLine(*measures[c], rest);
                    ++next[c];
                } while (next[c] < kMeasureLines && !rest.isEmpty());
            }
            const int line = std::max({next[0], next[1], next[2]});
            std::fill(std::begin(next), std::end(next), line);
            if (line >= kMeasureLines)
                break;
        }
        for (int c = 0; c < 3; ++c)
            for (QString& line : v.measureLines[c])
                line = dashFill(*measures[c], line);
    }

    if (options_.dashes)
        for (int i = 0; i < kBrigadeSize; ++i)
            if (v.brigadeNames[i].isEmpty())
                v.brigadeNames[i] = dashName();

    const QString filler = options_.dashes ? pairs(kDashPairs) : QString();
    auto family = [&](std::array<QString, kLineCount>& lines, const QString& stem, const QString& text) {
        lines.fill(QString());
        const TBlankRecord* first = findElement(blank, twoDigits(1) + stem);
        const TBlankRecord* later = findElement(blank, twoDigits(2) + stem);
        if (!first || !later)
            return;
        QString rest = text.isEmpty() ? text : text + filler;
        for (int i = 0; i < kLineCount && !rest.isEmpty(); ++i)
            std::tie(lines[i], rest) = fitLine(i == 0 ? *first : *later, rest);
    };
    family(v.brigadeLines, QStringLiteral("БригадаСп"), v.brigadeText);
    family(v.placeLines, QStringLiteral("МестСодерж"), v.placeText);
    family(v.instructionLines, QStringLiteral("ОтдУказ"), v.instructionsText);

    v.dailyLines.fill(QString());
    if (const TBlankRecord* daily = findElement(blank, QStringLiteral("01ЕжМест"))) {
        QString rest = v.dailyPlaceText;
        for (int i = 0; i < kLineCount && !rest.isEmpty(); ++i)
            std::tie(v.dailyLines[i], rest) = fitLine(*daily, rest);
    }
}

} // namespace zvq
