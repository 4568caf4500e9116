#pragma once

#include "core/render/previewlayout.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

class QActionGroup;
class QMenu;
class QScrollArea;

namespace zvq {

// The paint box `render`: the two preview pages, one pixel per pixel.
class PreviewPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPaintBox(QWidget* parent);
    QImage frontPreview;
    QImage backPreview;
    QPoint p1, p2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The upper part of the permit tab (`psb`): the scroll box `sb` with the paint box and
// the spacer `balda`, the mode menu `mpop`, and drag scrolling with the hand cursor.
class PermitPreview : public QWidget {
    Q_OBJECT
public:
    explicit PermitPreview(QWidget* parent = nullptr);

    int mode() const { return mode_; }
    // Selects a mode without laying out (start-up restores the saved mode this way).
    void setMode(int mode);

    // Lays the preview out; reset scrolls to the top, otherwise the same relative place
    // stays in view.
    void scaleview(bool reset);
    // Scales the page surfaces into the preview for the current mode and repaints.
    void buildPreview(const QImage& frontPage, const QImage& backPage);

    QScrollArea* scrollBox() const { return scrollArea_; }
    PreviewPaintBox* paintBox() const { return paintBox_; }
    QMenu* menu() const { return menu_; }
    int scrollPosition() const;
    void setScrollPosition(int position);

signals:
    // A mode was chosen from the menu (or by the wheel through `chooseMode`).
    void modeChosen(int mode);

public slots:
    // The mode commands of the menu: select, lay out from the top, rebuild.
    void chooseMode(int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* scrollArea_ = nullptr;
    QWidget* content_ = nullptr;
    PreviewPaintBox* paintBox_ = nullptr;
    QWidget* bottomSpacer_ = nullptr;
    QMenu* menu_ = nullptr;
    QActionGroup* modes_ = nullptr;
    int mode_ = kTwoSides;
    bool dragging_ = false;
    int dragScroll_ = 0;
    int dragY_ = 0;
};

} // namespace zvq
