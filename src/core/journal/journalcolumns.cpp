/*
 * Derives the journal grid's column widths and header height. journalWidths splits the grid width
 * less 30 px among the columns in proportion to kShares. journalHeaderHeight measures each title
 * word-wrapped in the bold font into its column and keeps the tallest.
 */
#include "core/journal/journalcolumns.h"

#include <algorithm>

namespace zvq {
namespace {

constexpr int kShares[kJournalColumns] = {60, 200, 130, 200, 150, 80, 80};
constexpr int kShareTotal = 905;

// n / d rounded to the nearest integer, a half to the even neighbour; n, d >= 0.
int roundHalfEven(qint64 n, qint64 d) {
    qint64 q = n / d;
    const qint64 twice = 2 * (n % d);
    // 7/2: q=3, twice=2 equals d and q is odd, so 4; 5/2 stays 2.
    if (twice > d || (twice == d && q % 2 != 0))
        ++q;
    return int(q);
}

} // namespace

JournalWidths journalWidths(int gridWidth) {
    // A grid narrower than 30 px gives all widths zero. A grid 935 px wide gives w=905 and a first
    // column of 905×60/905 = 60.
    const qint64 w = std::max(0, gridWidth - 30);
    JournalWidths widths{};
    for (int c = 0; c < kJournalColumns; ++c)
        widths[c] = roundHalfEven(w * kShares[c], kShareTotal);
    return widths;
}

QFont journalFont() {
    return QFont(QStringLiteral("Arial"), 10);
}

int wrappedHeight(const QFontMetrics& fm, int width, const QString& text) {
    // The height 1<<20 leaves the wrap unbounded, and a width of at least 1 lets zero or negative
    // widths still be measured.
    return fm
        .boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
        .height();
}

int journalHeaderHeight(const JournalWidths& widths) {
    QFont bold = journalFont();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const QStringList& titles = journalColumnTitles();
    int h = 20;
    for (int c = 0; c < kJournalColumns; ++c)
        h = std::max(h, wrappedHeight(fm, widths[c] - 2, titles[c]));
    return h + 6;
}

} // namespace zvq
