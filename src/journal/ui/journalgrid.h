#pragma once

#include "journal/journalcolumns.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <vector>

namespace zvq {

// The rows of the view: row r shows record view[r]; seven columns of cell text.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows `view` over `table`; the table must outlive the model or the next call.
    void setView(const JournalTable* table, JournalView view);
    const JournalView& view() const { return view_; }
    // The record shown in row r, or -1.
    qsizetype record(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const JournalTable* table_ = nullptr;
    JournalView view_;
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

// The grid `sg`: whole-row selection, a vertical scroll bar only, rows as high as their
// tallest cell. Row heights are measured when a row is first drawn, so a large journal
// costs nothing for the rows nobody looks at.
class JournalGrid : public QTableView {
    Q_OBJECT
public:
    explicit JournalGrid(QWidget* parent = nullptr);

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
    // Paints the grid grey until endFlash().
    void startFlash();
    void endFlash();
    bool flashing() const { return flashing_; }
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
    bool flashing_ = false;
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

} // namespace zvq
