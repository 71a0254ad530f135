// SPDX-License-Identifier: MIT
// A band drawn from summaries whose buckets are wider than a pixel column: one band, no stripes.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "trend/trend_image.h"

namespace {

// Of the voltage's hue, however light: a band is the hue over the background.
bool OfVoltage(QColor c) {
    const int hue = QColor(kVoltageHue.red, kVoltageHue.green, kVoltageHue.blue).hslHue();
    return c.hslSaturation() > 30 && std::abs(c.hslHue() - hue) < 20;
}

TEST(BandPaint, BucketsWiderThanAColumnMakeOneBandWithoutStripes) {
    constexpr int kColumns = 700;  // two pixels each, as the window draws
    const double column = 1.0 / kColumns;
    CTraceReducer reducer({0.0, 1.0, kColumns, 10 * column});
    // A bucket every three columns, each from 4 V to 6 V.
    for (int i = 0; i * 3 < kColumns; ++i) {
        reducer.AddSummary((3 * i + 1.5) * column, 4.0, 6.0, 50.0, 10);
    }
    TrendTraces traces;
    traces.voltage = TakeChannel(reducer);
    TrendImage image;
    image.style = TraceStyle::kBand;
    AxisScale time;
    time.low = 0;
    time.high = 1;
    const QImage out = RenderTrendImage(image, traces, time);
    ASSERT_FALSE(out.isNull());

    // The band's rows at the middle of the image, then a row of it above the mean's line.
    const int middle = out.width() / 2;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < out.height(); ++y) {
        if (OfVoltage(out.pixelColor(middle, y))) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    ASSERT_GT(bottom - top, 40) << "no band at the middle";
    const int row = top + (bottom - top) / 4;
    int bare = 0;
    for (int x = out.width() / 4; x < out.width() * 3 / 4; ++x) {
        bare += OfVoltage(out.pixelColor(x, row)) ? 0 : 1;
    }
    EXPECT_EQ(bare, 0) << "pixel columns of the band left bare on row " << row;
}

}  // namespace
