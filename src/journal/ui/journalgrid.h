#pragma once

#include "journal/journalview.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <vector>

namespace zvq {

// The column widths of the journal grid, without the one-pixel grid line each column has
// on its right.
using JournalWidths = std::array<int, kJournalColumns>;

// The widths for a grid of the given width: proportional shares of the width less 30 px.
JournalWidths journalWidths(int gridWidth);

class JournalSession;

// The rows of the session's view: row r shows record view[r]; seven columns of cell text.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit JournalModel(const JournalSession& session, QObject* parent = nullptr);

    // The session rebuilt its view.
    void reset();
    // While the session works on the file the table behind the view may be replaced: rows
    // first..last keep the text they have now until thaw() or reset(), the others show
    // nothing.
    void freeze(int first, int last);
    void thaw();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QString cell(int row, int column) const;

    const JournalSession& session_;
    int rows_ = 0; // the view's length at the last reset
    bool frozen_ = false;
    int frozenFirst_ = 0;
    std::vector<std::array<QString, kJournalColumns>> frozenRows_;
};

// Paints one cell: its outline over the grid lines, the row's background (alternating,
// selected, or marked while an operation waits for the user) and the word-wrapped text.
class JournalCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    void setPending(bool pending) { pending_ = pending; }

private:
    bool pending_ = false;
};

// The grid `sg` over a journal session: whole-row selection, a vertical scroll bar only,
// rows as high as their tallest cell. Row heights are measured when a row is first drawn,
// so a large journal costs nothing for the rows nobody looks at. While the session is
// busy with the file the rows in sight keep their text.
class JournalGrid : public QTableView {
    Q_OBJECT
public:
    JournalGrid(const JournalSession& session, QWidget* parent = nullptr);

    JournalModel* journalModel() const { return model_; }
    void setWidths(const JournalWidths& widths);
    const JournalWidths& widths() const { return widths_; }

    int currentRow() const;
    // Selects the row and shows it.
    void setCurrentRow(int row);
    int topRow() const;
    void setTopRow(int row);
    int lastRow() const { return model_->rowCount() - 1; }
    // The operation-pending mark: the selected row turns red while it is set.
    void setPending(bool pending);
    bool pending() const { return pending_; }
    // Forgets the measured row heights (new rows, new widths): rows are measured again
    // when they are drawn, the others keep the default height of 36 px.
    void resetHeights();

    static constexpr int kDefaultRowHeight = 36;

signals:
    void endPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitVisibleRows();
    int fittedHeight(int row) const;

    JournalModel* model_;
    JournalCellDelegate* delegate_;
    JournalWidths widths_{};
    std::vector<int> heights_; // measured height of each row, 0 before it was drawn
    bool pending_ = false;
};

// The painted column header `pb`: grey boxes with the column titles in bold, lined up with
// the grid's columns and their grid lines.
class JournalHeader : public QWidget {
    Q_OBJECT
public:
    explicit JournalHeader(QWidget* parent = nullptr);
    void setWidths(const JournalWidths& widths);
    // The height the titles need in the given widths: the tallest wrapped title, at least
    // 20 px, plus 6.
    int fittedHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    JournalWidths widths_{};
};

// The grid's font: Arial 10.
QFont journalFont();

} // namespace zvq
