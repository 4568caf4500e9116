#pragma once

#include "core/journal/journalcolumns.h"
#include "gui/journal/journalmodel.h"

#include <QTableView>

#include <array>
#include <vector>

namespace zvq {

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
    class CellDelegate;
    CellDelegate* delegate_;
    JournalWidths widths_{};
    std::vector<int> heights_; // measured height of each row, 0 before it was drawn
    bool pending_ = false;
};

} // namespace zvq
