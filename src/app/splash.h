#pragma once

#include <QTimer>
#include <QWidget>

namespace zvq {

// The start-up window: the product name and a row of up to seven squares that fill one
// by one. It appears 0.864 s after start-up began (a quick start never shows it) and
// advances every 0.432 s; the start-up sequence lets events run between its steps.
class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(QWidget* parent = nullptr);

    int frame() const { return frame_; }
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 135;
    static constexpr int kFirstShowMs = 864;
    static constexpr int kStepMs = 432;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Closed before a message of the start-up, it stays closed: the animation would show
    // it again over the message.
    void closeEvent(QCloseEvent* event) override;

private:
    void advance();

    QTimer timer_;
    int frame_ = 0;
};

} // namespace zvq
