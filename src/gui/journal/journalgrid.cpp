/*
 * Shows the session's journal as a QTableView over JournalModel, with CellDelegate painting every
 * cell. Row heights are measured lazily: paintEvent first runs fitVisibleRows, which measures only
 * the rows in sight and caches each result in heights_. resetHeights clears that cache on a model
 * reset and on new widths. While the session is busy, the rows in sight are frozen in the model
 * and keep their text, and they are thawed when it finishes.
 */
#include "gui/journal/journalgrid.h"

#include "core/journal/journalsession.h"
#include "gui/journal/journaldrawing.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace zvq {
namespace {

const QColor kOutline(187, 187, 187);
const QColor kOddRow(245, 245, 245);
const QColor kSelected(201, 226, 255);
const QColor kPending(234, 139, 132);

} // namespace

// --- cells -----------------------------------------------------------------------------

// Paints one cell: its outline over the grid lines, the row's background (alternating,
// selected, or marked while an operation waits for the user) and the word-wrapped text.
class JournalGrid::CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    void setPending(bool pending) { pending_ = pending; }

private:
    // Set by JournalGrid::setPending, which repaints at once.
    bool pending_ = false;
};

void JournalGrid::CellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The cell's section ends with the grid line: the text area lies left of and above it.
    const QRect& r = option.rect;
    const int left = r.left(), top = r.top();
    // Example: a cell at x 0..99, with a column width of 99 + 1, has its outline drawn over x
    // -1..99 and its fill over x 0..98. Its last pixel is a grid line, which the next cell's
    // outline covers again.
    const int right = r.left() + r.width() - 1, bottom = r.top() + r.height() - 1;
    QColor background = index.row() % 2 != 0 ? kOddRow : QColor(Qt::white);
    if (option.state & QStyle::State_Selected)
        background = pending_ ? kPending : kSelected;
    outlinedRect(*p, left - 1, top - 1, right + 1, bottom + 1, kOutline, background);
    p->setFont(option.font);
    p->setPen(Qt::black);
    // The text box is right - left - 7 wide, which is widths[c] - 7, the same width fittedHeight
    // measures with.
    p->drawText(QRect(left + 4, top + 2, right - 3 - (left + 4), bottom - (top + 2)),
                kJournalTextFlags, index.data().toString());
}

// --- grid ------------------------------------------------------------------------------

JournalGrid::JournalGrid(const JournalSession& session, QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("sg"));
    model_ = new JournalModel(session, this);
    delegate_ = new CellDelegate(this);
    setModel(model_);
    setItemDelegate(delegate_);
    setFont(journalFont());
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    horizontalHeader()->setMinimumSectionSize(1);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    connect(model_, &QAbstractItemModel::modelReset, this, &JournalGrid::resetHeights);
    connect(&session, &JournalSession::busyChanged, this, [this](bool busy) {
        if (!busy) {
            model_->thaw();
            return;
        }
        // rowAt returns -1 when the viewport reaches past the last row, so freezing then runs to
        // lastRow.
        const int top = std::max(0, topRow());
        const int bottom = rowAt(viewport()->height() - 1);
        model_->freeze(top, bottom < 0 ? lastRow() : bottom);
    });
}

void JournalGrid::setWidths(const JournalWidths& widths) {
    widths_ = widths;
    for (int c = 0; c < kJournalColumns; ++c)
        setColumnWidth(c, widths[c] + 1); // the column and its grid line
    resetHeights();
}

void JournalGrid::resetHeights() {
    heights_.assign(size_t(model_->rowCount()), 0);
    viewport()->update();
}

int JournalGrid::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void JournalGrid::setCurrentRow(int row) {
    if (row < 0 || row > lastRow())
        return;
    // ClearAndSelect together with Rows keeps exactly one whole row selected.
    selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
}

int JournalGrid::topRow() const {
    // Scrolling is per item, so the scroll bar's value is a row index.
    return verticalScrollBar()->value();
}

void JournalGrid::setTopRow(int row) {
    verticalScrollBar()->setValue(row);
}

void JournalGrid::setPending(bool pending) {
    pending_ = pending;
    delegate_->setPending(pending);
    // repaint() draws at once instead of queueing an update.
    viewport()->repaint();
}

int JournalGrid::fittedHeight(int row) const {
    const QFontMetrics fm(font());
    int h = 0;
    for (int c = 0; c < kJournalColumns; ++c)
        h = std::max(h, wrappedHeight(fm, widths_[c] - 7, model_->index(row, c).data().toString()));
    // The tallest wrapped cell, at least 20 px, plus 6. A single 15 px line gives 26.
    return std::max(20, h) + 6;
}

// Measures the rows that are about to be drawn, from the top row down to the bottom edge.
void JournalGrid::fitVisibleRows() {
    const int rows = model_->rowCount();
    // The cache is resized if the row count changed without a reset having run.
    if (heights_.size() != size_t(rows))
        heights_.assign(size_t(rows), 0);
    int y = 0;
    // Rows are measured from the top row down until their heights fill the viewport. A cached
    // height is reused, and 0 means not yet measured.
    for (int r = std::max(0, topRow()); r < rows && y < viewport()->height(); ++r) {
        int& h = heights_[size_t(r)];
        if (h == 0)
            h = fittedHeight(r);
        // setRowHeight is called only when the height differs.
        if (rowHeight(r) != h)
            setRowHeight(r, h);
        y += h;
    }
}

void JournalGrid::paintEvent(QPaintEvent* event) {
    // Heights are fitted before the base class lays out and paints the rows.
    fitVisibleRows();
    QTableView::paintEvent(event);
}

void JournalGrid::keyPressEvent(QKeyEvent* event) {
    // A plain End is handed to the owner through endPressed; End with any modifier keeps the
    // table's default handling.
    if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier) {
        emit endPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace zvq
