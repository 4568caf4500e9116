#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace zvq {

// The view modes of the preview, in the order of its menu.
enum ViewMode { kAsIs = 0, kByWidth = 1, kTwoSides = 2, kWhole = 3 };

// Where the preview puts the two pages for a mode and a window: the pages' size, their
// places inside the paint box and the paint box's place in the scrolled area.
struct PreviewLayout {
    int m = 10;            // margin, also the spacer's height
    QRect render;          // paint box in the scrolled area (before scrolling)
    QSize page;            // pw x ph
    QPoint p1, p2;         // front and back inside the paint box
};
// psb: the preview panel's size; sb: the scroll box's size.
PreviewLayout previewLayout(int mode, QSize psb, QSize sb);

// The scroll position that keeps the same relative place in view when the paint box's
// height changes from oldHeight to newHeight.
int keptScroll(int newHeight, int oldHeight, int oldScroll);

} // namespace zvq
