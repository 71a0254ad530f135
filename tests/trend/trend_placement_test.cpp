// SPDX-License-Identifier: MIT
#include "trend/trend_placement.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/least_covered.h"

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

// The main window and the trend window's frames at 9, 14 and 16 points, on screens from a laptop's
// to a second monitor's, as they are at the scales 1 and 2 (1920 by 1080 at 2 is 960 by 540), with
// the main window in the middle and at each edge: always inside the screen, at least as large as
// its controls need where the screen has room for that, beside the main window wherever it fits
// and otherwise over no more of it than a window of its smallest size anywhere on the screen.
TEST(TrendPlacement, AtEveryFontAndScaleInsideTheScreenOverAsLittleAsCanBe) {
    const struct {
        qreal points;
        QSize main;
        QSize smallest;
    } fonts[] = {
        {9, {298, 316}, {346, 402}}, {14, {508, 494}, {456, 474}}, {16, {550, 560}, {487, 490}}};
    const QSize wanted(964, 604);
    const QRect screens[] = {{0, 0, 1280, 800}, {0, 0, 1366, 768}, {0, 0, 1920, 1040},
                             {0, 0, 960, 540},  {0, 0, 640, 400},  {1920, 0, 1280, 1024}};
    using Place = QPoint (*)(QSize main, const QRect& screen);
    const struct {
        const char* name;
        Place place;
    } places[] = {
        {"middle",
         [](QSize main, const QRect& screen) {
             return screen.center() - QPoint(main.width() / 2, main.height() / 2);
         }},
        {"top left", [](QSize, const QRect& screen) { return screen.topLeft(); }},
        {"right",
         [](QSize main, const QRect& screen) {
             return QPoint(screen.right() + 1 - main.width(), screen.top() + 100);
         }},
        {"bottom",
         [](QSize main, const QRect& screen) {
             return QPoint(screen.left() + 200, screen.bottom() + 1 - main.height());
         }},
    };
    for (const auto& font : fonts) {
        for (const QRect& screen : screens) {
            for (const auto& place : places) {
                const QRect main(place.place(font.main, screen), font.main);
                const QRect frame = TrendWindowFrame(main, screen, wanted, font.smallest);
                const std::string where = QStringLiteral("%1 pt, %2x%3 at %4, main at the %5")
                                              .arg(font.points)
                                              .arg(screen.width())
                                              .arg(screen.height())
                                              .arg(screen.x())
                                              .arg(QString::fromLatin1(place.name))
                                              .toStdString();
                EXPECT_TRUE(screen.contains(frame)) << where;
                const QSize least = font.smallest.boundedTo(screen.size());
                EXPECT_GE(frame.width(), least.width()) << where;
                EXPECT_GE(frame.height(), least.height()) << where;
                EXPECT_LE(CoveredArea(frame, main),
                          LeastCoveredArea(font.smallest, screen, main.intersected(screen)))
                    << where;
            }
        }
    }
}

// As the trend window opened at 14 points on a 1280 by 800 screen, over the right half of the
// main window and past the screen's edge: now over a strip of its right edge alone.
TEST(TrendPlacement, At14PointsOn1280By800ItCoversAStripOfTheMainWindowsEdge) {
    const QRect screen(0, 0, 1280, 800);
    const QRect main(386, 153, 508, 494);
    const QRect frame = TrendWindowFrame(main, screen, {964, 604}, {456, 474});
    EXPECT_EQ(frame, QRect(824, 0, 456, 474));
    EXPECT_EQ(frame.intersected(main).width(), 894 - 824);
}

}  // namespace
