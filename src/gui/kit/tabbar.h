#pragma once

#include <QTabBar>

namespace zvq {

// A tab bar of fixed-size tabs whose captions are black when active and grey otherwise.
// A tab with an icon shows it over its caption (the input panel's left tabs); a tab
// without one centres its caption (the main window's tabs).
class PaintedTabBar : public QTabBar {
    Q_OBJECT
public:
    PaintedTabBar(QSize tabSize, QWidget* parent);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize tabSize_;
};

} // namespace zvq
