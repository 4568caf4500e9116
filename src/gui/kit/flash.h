#pragma once

#include <QWidget>

#include <chrono>

namespace zvq {

// A light grey cover laid over a widget for a moment, to show that a command took effect
// (a saved book, a reloaded journal). It paints at once and removes itself by a timer, so
// the event loop goes on meanwhile.
class Flash : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{69};

    static Flash* over(QWidget* target, std::chrono::milliseconds duration = kDuration);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit Flash(QWidget* target);
};

} // namespace zvq
