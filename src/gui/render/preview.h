#pragma once

#include "core/render/pagedraw.h"
#include "core/render/previewlayout.h"

#include "core/blanks/blankrecord.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <span>

class QActionGroup;
class QMenu;
class QScrollArea;

namespace zvq {

// The paint box `render`: the two preview pages, one picture pixel per device pixel.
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
    // Builds the preview pictures for the current mode and repaints: at a device pixel
    // ratio of 1 the page surfaces scaled to the view; at any other ratio the elements
    // drawn afresh at the device's resolution, since the 96-dpi surfaces enlarged are soft.
    // Pictures built before since the last layout follow only the rows of the pages that
    // changed since (`changed`; `reach` gives the rows each element can paint on), and
    // only those rows are repainted.
    void buildPreview(const QImage& frontPage, const QImage& backPage,
                      std::span<const BlankRecord> elements, std::span<const ElementRows> reach,
                      const PageRows& changed);
    // The device pixel ratio the preview pictures are laid out for.
    qreal pictureRatio() const { return ratio_; }

    QScrollArea* scrollBox() const { return scrollArea_; }
    PreviewPaintBox* paintBox() const { return paintBox_; }
    QMenu* menu() const { return menu_; }
    int scrollPosition() const;
    void setScrollPosition(int position);

signals:
    // A mode was chosen from the menu (or by the wheel through `chooseMode`).
    void modeChosen(int mode);
    // The window went to a screen of another device pixel ratio: the preview has been laid
    // out anew, blank, and wants its pictures rebuilt.
    void ratioChanged();

public slots:
    // The mode commands of the menu: select, lay out from the top, rebuild.
    void chooseMode(int mode);

protected:
    bool event(QEvent* event) override;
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
    qreal ratio_ = 1;
    bool built_ = false; // the pictures show the pages, not the blank of a new layout
    bool dragging_ = false;
    int dragScroll_ = 0;
    int dragY_ = 0;
};

} // namespace zvq
