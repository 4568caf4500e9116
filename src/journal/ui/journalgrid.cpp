/*
 * Draws the journal as a read-only table. JournalModel serves the session's filtered view as cell
 * texts, JournalCellDelegate paints each cell as an outlined box, and JournalGrid sizes each row
 * to its wrapped text as the row comes into view. JournalHeader paints the column titles in boxes
 * that line up with the grid's. Column widths come from journalWidths and must reach grid and
 * header through their setWidths. While the session is busy, the model answers from a snapshot of
 * the rows visible when busy began; a model reset drops that snapshot and every measured height.
 */
#include "journal/ui/journalgrid.h"

#include "journal/journalsession.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace zvq {
namespace {

const QColor kOutline(187, 187, 187);
const QColor kOddRow(245, 245, 245);
const QColor kSelected(201, 226, 255);
const QColor kPending(234, 139, 132);
const QColor kHeaderFill(221, 221, 221);
const QColor kHeaderText(119, 119, 119);
const QColor kHeaderOutline(153, 153, 153);

// Relative column widths; journalWidths scales each by the available width over kShareTotal.
constexpr int kShares[kJournalColumns] = {60, 200, 130, 200, 150, 80, 80};
constexpr int kShareTotal = 905;

// n / d rounded to the nearest integer, a half to the even neighbour; n, d >= 0.
int roundHalfEven(qint64 n, qint64 d) {
    qint64 q = n / d;
    const qint64 twice = 2 * (n % d);
    // A remainder above half rounds up, and exactly half rounds up only to make the quotient even:
    // 5/2 gives 2 and 7/2 gives 4.
    if (twice > d || (twice == d && q % 2 != 0))
        ++q;
    return int(q);
}

// A filled rectangle with a one-pixel outline, from (x1, y1) to (x2, y2) exclusive.
void outlinedRect(QPainter& p, int x1, int y1, int x2, int y2, const QColor& line,
                  const QColor& fill) {
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), line);
    p.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), fill);
}

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

int wrappedHeight(const QFontMetrics& fm, int width, const QString& text) {
    return fm.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), kTextFlags, text).height();
}

QFont boldFont() {
    QFont f = journalFont();
    f.setBold(true);
    return f;
}

} // namespace

QFont journalFont() {
    return QFont(QStringLiteral("Arial"), 10);
}

JournalWidths journalWidths(int gridWidth) {
    // 30 pixels are held back and the rest shared: gridWidth 935 leaves 905, so column 0 gets 905
    // * 60 / 905 = 60 and column 1 gets 200. A grid 30 pixels wide or less gives all zero widths.
    const qint64 w = std::max(0, gridWidth - 30);
    JournalWidths widths{};
    for (int c = 0; c < kJournalColumns; ++c)
        widths[c] = roundHalfEven(w * kShares[c], kShareTotal);
    return widths;
}

// --- model -----------------------------------------------------------------------------

JournalModel::JournalModel(const JournalSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {}

void JournalModel::reset() {
    beginResetModel();
    // The row count is read from the session's view here and stays until the next reset; any
    // snapshot is dropped.
    rows_ = int(session_.view().size());
    thaw();
    endResetModel();
}

void JournalModel::freeze(int first, int last) {
    // Replaces any earlier snapshot with the texts of rows first to last, so data can answer
    // without asking the session.
    frozenRows_.clear();
    for (int r = first; r <= last; ++r) {
        auto& texts = frozenRows_.emplace_back();
        for (int c = 0; c < kJournalColumns; ++c)
            texts[size_t(c)] = cell(r, c);
    }
    frozenFirst_ = first;
    frozen_ = true;
}

void JournalModel::thaw() {
    frozen_ = false;
    frozenRows_.clear();
}

QString JournalModel::cell(int row, int column) const {
    // A row with no record behind it gives an empty cell.
    const qsizetype i = session_.recordAt(row);
    return i < 0 ? QString() : logcell(session_.table(), column, i);
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kJournalColumns;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (frozen_) {
        const int k = index.row() - frozenFirst_;
        // Rows outside the snapshot show empty while frozen.
        if (k < 0 || size_t(k) >= frozenRows_.size())
            return {};
        return frozenRows_[size_t(k)][size_t(index.column())];
    }
    return cell(index.row(), index.column());
}

// --- cells -----------------------------------------------------------------------------

void JournalCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The cell's section ends with the grid line: the text area lies left of and above it.
    const QRect& r = option.rect;
    const int left = r.left(), top = r.top();
    const int right = r.left() + r.width() - 1, bottom = r.top() + r.height() - 1;
    QColor background = index.row() % 2 != 0 ? kOddRow : QColor(Qt::white);
    if (option.state & QStyle::State_Selected)
        background = pending_ ? kPending : kSelected;
    // The box reaches one pixel left of and above the cell, so neighbouring cells share a single
    // outline pixel.
    outlinedRect(*p, left - 1, top - 1, right + 1, bottom + 1, kOutline, background);
    p->setFont(option.font);
    p->setPen(Qt::black);
    // The text width comes to the column's share minus 7, the same width fittedHeight measures
    // with.
    p->drawText(QRect(left + 4, top + 2, right - 3 - (left + 4), bottom - (top + 2)), kTextFlags,
                index.data().toString());
}

// --- grid ------------------------------------------------------------------------------

JournalGrid::JournalGrid(const JournalSession& session, QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("sg"));
    model_ = new JournalModel(session, this);
    delegate_ = new JournalCellDelegate(this);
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
    // When busy begins, the rows from the top one to the last visible one are frozen; if the
    // viewport reaches past the last row, rowAt gives -1 and the snapshot runs to lastRow. When
    // busy ends, the model reads the session again.
    connect(&session, &JournalSession::busyChanged, this, [this](bool busy) {
        if (!busy) {
            model_->thaw();
            return;
        }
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
    // A height of 0 marks a row not yet measured.
    heights_.assign(size_t(model_->rowCount()), 0);
    viewport()->update();
}

int JournalGrid::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void JournalGrid::setCurrentRow(int row) {
    // A row outside the table is ignored.
    if (row < 0 || row > lastRow())
        return;
    selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
}

int JournalGrid::topRow() const {
    // With per-item scrolling, the scroll bar's value is the index of the top row.
    return verticalScrollBar()->value();
}

void JournalGrid::setTopRow(int row) {
    verticalScrollBar()->setValue(row);
}

void JournalGrid::setPending(bool pending) {
    pending_ = pending;
    delegate_->setPending(pending);
    // Repaints at once instead of queuing an update, so the new selection colour shows
    // immediately.
    viewport()->repaint();
}

int JournalGrid::fittedHeight(int row) const {
    const QFontMetrics fm(font());
    int h = 0;
    for (int c = 0; c < kJournalColumns; ++c)
        h = std::max(h, wrappedHeight(fm, widths_[c] - 7, model_->index(row, c).data().toString()));
    // At least 20 pixels for the text, plus 6 of margin.
    return std::max(20, h) + 6;
}

// Measures the rows that are about to be drawn, from the top row down to the bottom edge.
void JournalGrid::fitVisibleRows() {
    const int rows = model_->rowCount();
    // Resizes the cache if the row count changed without a model reset.
    if (heights_.size() != size_t(rows))
        heights_.assign(size_t(rows), 0);
    int y = 0;
    for (int r = std::max(0, topRow()); r < rows && y < viewport()->height(); ++r) {
        int& h = heights_[size_t(r)];
        // Each row is measured once and the result kept; only rows reaching into the viewport are
        // sized, so a large journal is not measured in full.
        if (h == 0)
            h = fittedHeight(r);
        if (rowHeight(r) != h)
            setRowHeight(r, h);
        y += h;
    }
}

void JournalGrid::paintEvent(QPaintEvent* event) {
    // Heights are fitted before the base class paints, so the rows shown already have their final
    // size.
    fitVisibleRows();
    QTableView::paintEvent(event);
}

void JournalGrid::keyPressEvent(QKeyEvent* event) {
    // A plain End key goes to endPressed instead of moving the current row; End with any modifier
    // keeps the default behaviour.
    if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier) {
        emit endPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

// --- header ----------------------------------------------------------------------------

JournalHeader::JournalHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pb"));
    setFont(boldFont());
}

void JournalHeader::setWidths(const JournalWidths& widths) {
    widths_ = widths;
    update();
}

int JournalHeader::fittedHeight() const {
    const QFontMetrics fm(font());
    const QStringList& titles = journalColumnTitles();
    // At least 20 pixels plus 6 of margin, measured in the bold font at each column's share minus
    // 2.
    int h = 20;
    for (int c = 0; c < kJournalColumns; ++c)
        h = std::max(h, wrappedHeight(fm, widths_[c] - 2, titles[c]));
    return h + 6;
}

void JournalHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kHeaderFill);
    p.setFont(font());
    p.setPen(kHeaderText);
    const QStringList& titles = journalColumnTitles();
    const int h = height();
    const auto title = [&](int c, int x1, int y1, int x2, int y2) {
        p.drawText(QRect(x1, y1, x2 - x1, y2 - y1), kTextFlags, titles[c]);
    };
    // The boxes match the grid's cell outlines: with widths 60 and 200, the first box runs from -1
    // to 61 and the second from 60 to 262, each one's left edge on the previous one's right edge.
    outlinedRect(p, -1, -1, widths_[0] + 1, h - 1, kHeaderOutline, kHeaderFill);
    title(0, 2, 2, widths_[0], h - 2);
    int x1 = -1, x2 = widths_[0] + 1;
    for (int k = 1; k < kJournalColumns; ++k) {
        x1 = x1 + widths_[k - 1] + 1;
        x2 = x1 + widths_[k] + 2;
        outlinedRect(p, x1, -1, x2, h - 1, kHeaderOutline, kHeaderFill);
        title(k, x1 + 3, 2, x2 - 1, h - 2);
    }
    // Past the last box a 40-pixel strip is filled plain, and a 2-pixel line closes the bottom
    // across the full width.
    p.fillRect(QRect(x2, -1, 40, h + 2), kHeaderFill);
    p.fillRect(QRect(0, h - 2, width(), 2), kHeaderOutline);
}

} // namespace zvq
