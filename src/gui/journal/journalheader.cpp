/*
 * Paints the journal's column titles as outlined grey boxes whose edges land on the grid's cell
 * outlines. Each box's position comes from widths_ in the same way as the grid, where a column is
 * its width plus one line pixel wide.
 */
#include "gui/journal/journalheader.h"

#include "core/journal/journalview.h"
#include "gui/journal/journaldrawing.h"

#include <QPainter>

namespace zvq {
namespace {

const QColor kHeaderFill(221, 221, 221);
const QColor kHeaderText(119, 119, 119);
const QColor kHeaderOutline(153, 153, 153);

} // namespace

JournalHeader::JournalHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pb"));
    setFont(journalBoldFont());
}

void JournalHeader::setWidths(const JournalWidths& widths) {
    widths_ = widths;
    update();
}

int JournalHeader::fittedHeight() const { return journalHeaderHeight(widths_); }

void JournalHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kHeaderFill);
    p.setFont(font());
    p.setPen(kHeaderText);
    const QStringList& titles = journalColumnTitles();
    const int h = height();
    const auto title = [&](int c, int x1, int y1, int x2, int y2) {
        p.drawText(QRect(x1, y1, x2 - x1, y2 - y1), kJournalTextFlags, titles[c]);
    };
    // The first box starts at -1, so its left and top outline fall outside the widget.
    outlinedRect(p, -1, -1, widths_[0] + 1, h - 1, kHeaderOutline, kHeaderFill);
    title(0, 2, 2, widths_[0], h - 2);
    int x1 = -1, x2 = widths_[0] + 1;
    for (int k = 1; k < kJournalColumns; ++k) {
        // Example: with widths 99 and 50, box 1 runs over x 99..150, the same pixels the grid
        // outlines for column 1.
        x1 = x1 + widths_[k - 1] + 1;
        x2 = x1 + widths_[k] + 2;
        outlinedRect(p, x1, -1, x2, h - 1, kHeaderOutline, kHeaderFill);
        title(k, x1 + 3, 2, x2 - 1, h - 2);
    }
    // A 40 px strip right of the last box is filled with the header colour.
    p.fillRect(QRect(x2, -1, 40, h + 2), kHeaderFill);
    // A two-pixel line along the bottom edge.
    p.fillRect(QRect(0, h - 2, width(), 2), kHeaderOutline);
}

} // namespace zvq
