/*
 * Checks the preview geometry each display mode gives for a window size, and how a scroll offset
 * carries over when the scrolled length changes.
 */
#include "core/render/previewlayout.h"

#include <gtest/gtest.h>

using namespace zvq;

TEST(PreviewLayout, FollowsTheModeTable) {
    const QSize psb(1320, 500), sb(1320, 500);
    PreviewLayout l = previewLayout(kAsIs, psb, sb);
    // The as-is page is centred and then moved 10 to the left: (1320 − 777) / 2 = 271, so x = 261.
    EXPECT_EQ(l.render, QRect((1320 - 777) / 2 - 10, 20, 777, 2210));
    EXPECT_EQ(l.p2, QPoint(0, 1115));
    l = previewLayout(kByWidth, psb, sb);
    EXPECT_EQ(l.page, QSize(1282, 1807));
    l = previewLayout(kTwoSides, psb, sb);
    EXPECT_EQ(l.render.width(), 1284);
    EXPECT_EQ(l.page.width(), 637);
    l = previewLayout(kTwoSides, QSize(600, 500), QSize(600, 500));
    EXPECT_EQ(l.render.width(), 580);
    l = previewLayout(kWhole, psb, sb);
    EXPECT_EQ(l.page.height(), 480);
    EXPECT_EQ(l.page.width(), 341);
    EXPECT_EQ(l.p2, QPoint(351, 0));
}

TEST(PreviewLayout, ResizingKeepsTheRelativeScrollPosition) {
    // The offset scales by the first argument over the second, so 300 × 2000 / 1000 = 600; a zero
    // second argument gives 0 instead of a division.
    EXPECT_EQ(keptScroll(2000, 1000, 300), 600);
    EXPECT_EQ(keptScroll(500, 1000, 301), 150) << "halves round to even";
    EXPECT_EQ(keptScroll(500, 0, 300), 0);
}
