// SPDX-License-Identifier: MIT
#include "trend/trend_chart.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <functional>

#include "trend/chart_colors.h"
#include "trend/qt_chart_painter.h"

namespace {

TraceSegment Flat(double from, double to, double y) {
    TraceSegment segment;
    for (double x = from; x <= to; x += 0.5) {
        segment.points.push_back({x, y});
    }
    return segment;
}

// Voltage from 60 s to 40 s ago and from 20 s ago on, a gap between; current only in the first
// ten seconds.
TrendTraces GappedTraces() {
    TrendTraces traces;
    traces.voltage = {{Flat(-60, -40, 2.65), Flat(-20, 0, 2.70)}, true, 2.65, 2.70};
    traces.current = {{Flat(-60, -50, 0.002)}, true, 0.002, 0.002};
    return traces;
}

// Where the frame's parts went, in the image's terms.
struct PaintedLayout {
    QRectF plot;
    double legendTop;
};

struct Painted {
    PaintedLayout layout;
    QImage image;
};

// The chart in an 800 x 400 image as the window paints it (not antialiased), through the Qt
// painter: its frame, and the traces over it unless `framed` only.
Painted Paint(const CTrendChart& chart, bool traces) {
    Painted p{{}, QImage(800, 400, QImage::Format_RGB32)};
    QPainter painter(&p.image);
    CQtChartTexts texts;
    CQtChartPainter chartPainter(&painter, QGuiApplication::font(), texts);
    const ChartLayout layout = chart.LayOut({0, 0, 800, 400}, chartPainter);
    p.layout = {ToQRectF(layout.plot), layout.legendTop};
    chart.PaintFrame(chartPainter, layout);
    if (traces) {
        chart.PaintTraces(chartPainter, layout);
    }
    return p;
}

// The chart's colours as the image has them.
struct PaintedColors {
    QColor text;
    QColor grid;
    struct {
        QColor voltage;
        QColor current;
    } lines;
};

PaintedColors ColorsOf(const CTrendChart& chart) {
    const ChartColors& c = chart.Colors();
    return {
        ToQColor(c.text), ToQColor(c.grid), {ToQColor(c.lines.voltage), ToQColor(c.lines.current)}};
}

// The columns (or rows) along a line across the image where `is` holds.
std::vector<int> Where(const QImage& image, int at, bool row,
                       const std::function<bool(QColor)>& is) {
    std::vector<int> found;
    const int length = row ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        if (is(row ? image.pixelColor(i, at) : image.pixelColor(at, i))) {
            found.push_back(i);
        }
    }
    return found;
}

// Text is antialiased: its pixels are near its colour, few exactly on it.
bool Like(const QColor& c, const QColor& color) {
    return std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
               std::abs(c.blue() - color.blue()) <
           30;
}

bool Near(const std::vector<int>& found, double at) {
    for (const int i : found) {
        if (std::fabs(i - at) <= 1.0) {
            return true;
        }
    }
    return false;
}

class TrendChartTest : public ::testing::Test {
  protected:
    TrendChartTest() : chart(',') {
        QPalette palette;
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, QColor(0x10, 0x10, 0x10));
        chart.SetColors(ChartColorsFor(palette));
        chart.Show(GappedTraces(), RelativeTimeAxis(-60, 0, "s", ','), TraceStyle::kLine);
    }

    double XOf(const QRectF& plot, double x) const {
        const AxisScale& t = chart.TimeScale();
        return plot.left() + (x - t.low) / (t.high - t.low) * plot.width();
    }
    double YOf(const QRectF& plot, const AxisScale& scale, double y) const {
        return plot.bottom() - (y - scale.low) / (scale.high - scale.low) * plot.height();
    }

    CTrendChart chart;
};

// The grid at every time tick and every voltage tick (where the current axis has its ticks too),
// and nowhere else; each axis' tick marks in its own colour beside the plot area.
TEST_F(TrendChartTest, GridAndTickMarksLieOnTheAxesTicks) {
    const Painted p = Paint(chart, false);
    const QRectF& plot = p.layout.plot;
    const PaintedColors colors = ColorsOf(chart);
    const AxisScale& time = chart.TimeScale();
    const AxisScale& volts = chart.VoltageScale();
    const AxisScale& amps = chart.CurrentScale();
    ASSERT_GE(volts.ticks.size(), 3u);
    ASSERT_EQ(volts.ticks.size(), amps.ticks.size());
    const auto isGrid = [&](QColor c) { return Like(c, colors.grid); };

    // Along a row halfway between two voltage ticks: a vertical line at each time tick inside.
    const int row = static_cast<int>(std::lround(
        (YOf(plot, volts, volts.ticks[0].value) + YOf(plot, volts, volts.ticks[1].value)) / 2));
    std::vector<int> columns = Where(p.image, row, true, isGrid);
    int inside = 0;
    for (const AxisTick& tick : time.ticks) {
        const double x = XOf(plot, tick.value);
        if (x > plot.left() + 1 && x < plot.right() - 1) {
            ++inside;
            EXPECT_TRUE(Near(columns, x)) << tick.label;
        }
        // The tick mark below the time axis, in the text colour.
        EXPECT_TRUE(Near(Where(p.image, static_cast<int>(plot.bottom()) + 3, true,
                               [&](QColor c) { return Like(c, colors.text); }),
                         x))
            << tick.label;
    }
    EXPECT_GE(inside, 3);
    std::erase_if(columns, [&](int x) { return x <= plot.left() + 1 || x >= plot.right() - 1; });
    EXPECT_EQ(static_cast<int>(columns.size()), inside);

    // Along a column halfway between two time ticks: a horizontal line at each voltage tick, and
    // the current's tick marks on the same rows.
    const int column = static_cast<int>(
        std::lround((XOf(plot, time.ticks[0].value) + XOf(plot, time.ticks[1].value)) / 2));
    std::vector<int> rows = Where(p.image, column, false, isGrid);
    // A line on the plot area's top or bottom edge is not looked for.
    std::erase_if(rows, [&](int y) { return y <= plot.top() + 1 || y >= plot.bottom() - 1; });
    const std::vector<int> voltMarks =
        Where(p.image, static_cast<int>(plot.left()) - 3, false,
              [&](QColor c) { return Like(c, colors.lines.voltage); });
    const std::vector<int> ampMarks =
        Where(p.image, static_cast<int>(plot.right()) + 3, false,
              [&](QColor c) { return Like(c, colors.lines.current); });
    inside = 0;
    for (std::size_t i = 0; i < volts.ticks.size(); ++i) {
        const double y = YOf(plot, volts, volts.ticks[i].value);
        EXPECT_NEAR(YOf(plot, amps, amps.ticks[i].value), y, 0.5) << amps.ticks[i].label;
        if (y > plot.top() + 1 && y < plot.bottom() - 1) {
            ++inside;
            EXPECT_TRUE(Near(rows, y)) << volts.ticks[i].label;
        }
        EXPECT_TRUE(Near(voltMarks, y)) << volts.ticks[i].label;
        EXPECT_TRUE(Near(ampMarks, y)) << amps.ticks[i].label;
    }
    EXPECT_EQ(static_cast<int>(rows.size()), inside);
}

// The traces over the frame: each channel in its colour, nothing drawn across the gap.
TEST_F(TrendChartTest, TracesBreakAtTheGap) {
    const Painted frame = Paint(chart, false);
    const Painted both = Paint(chart, true);
    const QRectF& plot = both.layout.plot;
    const PaintedColors colors = ColorsOf(chart);
    // What the traces changed in one pixel column.
    const auto traced = [&](double x) {
        const int column = static_cast<int>(std::lround(XOf(plot, x)));
        std::vector<QColor> changed;
        for (int y = static_cast<int>(plot.top()); y <= static_cast<int>(plot.bottom()); ++y) {
            if (both.image.pixelColor(column, y) != frame.image.pixelColor(column, y)) {
                changed.push_back(both.image.pixelColor(column, y));
            }
        }
        return changed;
    };
    const auto has = [](const std::vector<QColor>& colorsSeen, const QColor& color) {
        return std::find(colorsSeen.begin(), colorsSeen.end(), color) != colorsSeen.end();
    };
    EXPECT_TRUE(has(traced(-55), colors.lines.voltage));
    EXPECT_TRUE(has(traced(-55), colors.lines.current));
    EXPECT_TRUE(has(traced(-45), colors.lines.voltage));
    EXPECT_FALSE(has(traced(-45), colors.lines.current));
    EXPECT_TRUE(traced(-35).empty());
    EXPECT_TRUE(traced(-25).empty());
    EXPECT_TRUE(has(traced(-5), colors.lines.voltage));
}

// The legend names both channels beside a line sample in each colour; a title, when given, takes a
// row of its own above it.
TEST_F(TrendChartTest, LegendAndTitleAboveThePlotArea) {
    const PaintedColors colors = ColorsOf(chart);
    const auto band = [](const QImage& image, double top, double bottom, const QColor& color) {
        int count = 0;
        for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
            count += static_cast<int>(
                Where(image, y, true, [&](QColor c) { return Like(c, color); }).size());
        }
        return count;
    };
    const Painted untitled = Paint(chart, false);
    const PaintedLayout& u = untitled.layout;
    for (const QColor& color : {colors.text, colors.lines.voltage, colors.lines.current}) {
        EXPECT_GT(band(untitled.image, u.legendTop, u.plot.top(), color), 10)
            << color.name().toStdString();
    }
    EXPECT_EQ(band(untitled.image, 0, u.legendTop, colors.text), 0);

    chart.SetTitle("TolvexUSB trend, 2026-12-24 16:29:02 to 16:39:02");
    const Painted titled = Paint(chart, false);
    const PaintedLayout& t = titled.layout;
    EXPECT_GT(t.legendTop, u.legendTop);
    EXPECT_LT(t.plot.height(), u.plot.height());
    EXPECT_GT(band(titled.image, 0, t.legendTop, colors.text), 50);
    // Room for the labels beside the plot area.
    EXPECT_GT(t.plot.left(), 20);
    EXPECT_LT(t.plot.right(), 780);
}

}  // namespace
