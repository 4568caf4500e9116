#pragma once

#include <QWidget>

namespace zvq {

// A window's bottom-right size grip `grip`: three raised ridges; a press starts resizing
// the window from its bottom-right corner. Its owner keeps it in the corner.
class Grip : public QWidget {
    Q_OBJECT
public:
    explicit Grip(QWidget* parent, int side = 13);

    // Moves the grip into its parent's bottom-right corner, above the siblings.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace zvq
