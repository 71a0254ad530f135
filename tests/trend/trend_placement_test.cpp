// SPDX-License-Identifier: MIT
#include "trend/trend_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(TrendPlacement, BesideTheMainWindowInsideTheScreen) {
    const QSize wanted(976, 640);
    const QSize smallest(700, 450);
    const QRect fullHd(0, 0, 1920, 1040);  // a panel takes the bottom 40 pixels
    const struct {
        const char* name;
        QRect available;
        QRect main;
        QRect expected;
    } cases[] = {
        {"right of it", fullHd, {100, 100, 500, 400}, {608, 100, 976, 640}},
        {"right of it, raised to stay on the screen",
         fullHd,
         {100, 700, 500, 300},
         {608, 400, 976, 640}},
        {"left of it where the right has no room",
         fullHd,
         {1300, 100, 500, 400},
         {316, 100, 976, 640}},
        {"below it where neither side has room",
         {1920, 0, 1280, 1000},
         {2000, 50, 400, 300},
         {2000, 358, 976, 640}},
        {"narrower on the right before it would cover the main window",
         fullHd,
         {0, 0, 1000, 400},
         {1008, 0, 912, 640}},
        {"lower below it on a small screen",
         {0, 0, 1024, 768},
         {0, 0, 400, 300},
         {0, 308, 976, 460}},
    };
    for (const auto& c : cases) {
        const QRect frame = TrendWindowFrame(c.main, c.available, wanted, smallest);
        EXPECT_EQ(frame, c.expected) << c.name;
        EXPECT_TRUE(c.available.contains(frame)) << c.name;
        EXPECT_FALSE(frame.intersects(c.main)) << c.name;
    }
}

TEST(TrendPlacement, WithoutRoomBesideItStaysOnTheScreenAndCoversTheLeast) {
    const QRect available(0, 0, 800, 600);
    const QRect main(100, 150, 400, 300);  // left of the middle: the right side covers least
    const QRect frame = TrendWindowFrame(main, available, {976, 640}, {500, 400});
    EXPECT_EQ(frame, QRect(300, 0, 500, 400));  // the smallest covers less than the whole screen
    EXPECT_TRUE(available.contains(frame));
    // The main window in the middle of a screen a little too narrow for either side.
    const QRect middle(493, 244, 294, 312);
    EXPECT_EQ(TrendWindowFrame(middle, {0, 0, 1280, 800}, {976, 640}, {520, 450}),
              QRect(760, 0, 520, 450));
    const QRect small = TrendWindowFrame(main, available, {500, 400}, {500, 400});
    EXPECT_EQ(small, QRect(300, 0, 500, 400));
}

}  // namespace
