/*
 * Works out where the preview draws its two pages for each view mode. The page size comes from the
 * panel or scroll box width or height through the fixed page aspect. From that it sets the paint
 * box's size and offset in the scrolled area and the back page's offset inside the box. keptScroll
 * rescales a scroll position in proportion when the paint box's height changes.
 */
#include "core/render/previewlayout.h"

#include <cmath>

namespace zvq {
namespace {

// Page height over width, about 1.409: a width times this gives the page height, and a height
// divided by it gives the width.
constexpr double kAspect = 1095.0 / 777.0;
constexpr int kPageW = 777, kPageH = 1095;

int rnd(double v) { return int(std::nearbyint(v)); }

} // namespace

PreviewLayout previewLayout(int mode, QSize psb, QSize sb) {
    PreviewLayout l;
    // Width over height of the panel. A panel of zero height counts as 1.0, so the mode tests
    // below never divide by zero.
    const double ratio = psb.height() > 0 ? double(psb.width()) / psb.height() : 1.0;
    int W = 0, H = 0, left = 10, top = 10, pw = 0, ph = 0;
    switch (mode) {
    case kAsIs:
        l.m = 20;
        W = kPageW;
        H = 2210;
        left = (sb.width() - kPageW) / 2 - 10;
        top = 20;
        pw = kPageW;
        ph = kPageH;
        l.p2 = QPoint(0, 1115);
        break;
    case kByWidth:
        W = psb.width() - 38;
        pw = W;
        // Pages stacked one above the other. A panel 1038 wide gives W 1000 and ph round(1000 *
        // 1.409) = 1409, which puts the back page at y 1419 with H 2838.
        ph = rnd(W * kAspect);
        H = 2 * ph + 20;
        l.p2 = QPoint(0, ph + 10);
        break;
    case kWhole:
        // A wide panel fits the pair by height, side by side and centred across; otherwise the
        // pair is fitted by width and centred down the panel.
        if (ratio > 1.397) {
            H = sb.height() - 20;
            ph = H;
            pw = rnd(ph / kAspect);
            W = 2 * pw + 10;
            left = (sb.width() - W) / 2;
            l.p2 = QPoint(pw + 10, 0);
            break;
        }
        W = sb.width() - 20;
        pw = (W - 10) / 2;
        ph = rnd(pw * kAspect);
        H = ph;
        top = (psb.height() - H) / 2;
        l.p2 = QPoint(pw + 10, 0);
        break;
    case kTwoSides:
    default:
        W = ratio > 1.45 ? sb.width() - 36 : sb.width() - 20;
        pw = (W - 10) / 2;
        ph = rnd(pw * kAspect);
        H = ph;
        top = ratio > 1.45 ? 10 : (psb.height() - ph) / 2;
        l.p2 = QPoint(pw + 10, 0);
        break;
    }
    l.render = QRect(left, top, W, H);
    // Kept at least 1 so that a tiny or empty window never yields a zero-size page.
    l.page = QSize(std::max(pw, 1), std::max(ph, 1));
    return l;
}

int keptScroll(int newHeight, int oldHeight, int oldScroll) {
    // Keeps the same fraction of the height: new 2000, old 1000 and scroll 300 give 600. An old
    // height of zero or less resets to the top.
    return oldHeight <= 0 ? 0 : rnd(double(newHeight) / oldHeight * oldScroll);
}

} // namespace zvq
