#pragma once

#include "gui/journal/journalgrid.h"

#include <QWidget>

namespace zvq {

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
