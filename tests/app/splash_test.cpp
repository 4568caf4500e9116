/*
 * Checks the start-up splash. It is 320 by 135 and centred on the primary screen, stays hidden at
 * first and shows itself only after a delay. Its animation draws one more square for each frame
 * counted. Once it is closed, its timer is stopped, so it cannot appear again.
 */
#include "app/splash.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zvq;

TEST(Splash, AppearsOnlyForASlowStartAndCountsUpItsSquares) {
    Splash splash;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash.size(), QSize(320, 135));
    EXPECT_EQ(splash.pos(), QPoint((screen.width() - 320) / 2, (screen.height() - 135) / 2));
    EXPECT_FALSE(splash.isVisible()) << "a quick start never shows it";
    QTRY_VERIFY_WITH_TIMEOUT(splash.isVisible(), 3000);
    EXPECT_EQ(splash.frame(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(splash.frame(), 2, 3000);

    // The squares are drawn with the frame count: frame 2 shows two of them.
    const QImage shot = splash.grab().toImage();
    // The sample points lie 23 pixels apart, at x = 83, 106 and 129, each moved 3 to the right, on
    // row 83. At frame 2 the first two are coloured and the third is still white.
    EXPECT_NE(shot.pixelColor(83 + 3, 83), QColor(Qt::white));
    EXPECT_NE(shot.pixelColor(106 + 3, 83), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(129 + 3, 83), QColor(Qt::white));
}

TEST(Splash, ClosedForAMessageItStaysClosed) {
    Splash splash;
    QTRY_VERIFY_WITH_TIMEOUT(splash.isVisible(), 3000);
    splash.close();
    EXPECT_FALSE(splash.isVisible());
    auto* animation = splash.findChild<QTimer*>(QStringLiteral("splashTimer"));
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(animation->isActive()) << "its next step would show it again over the message";
}
