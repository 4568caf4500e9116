#pragma once

#include <QWidget>

namespace zvq {

// The hint popup `Tfinfo` of the persons page: how to fill in persons who are not
// appointed. A press anywhere on it closes it.
class HintPopup : public QWidget {
    Q_OBJECT
public:
    explicit HintPopup(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace zvq
