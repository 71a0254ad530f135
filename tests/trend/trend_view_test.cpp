// SPDX-License-Identifier: MIT
#include "trend/trend_view.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <vector>

namespace {

// Voltage rising from `from` to `to` over the last minute, current steady at 2 mA.
TrendTraces Ramp(double from, double to) {
    TrendTraces traces;
    TraceSegment volts;
    TraceSegment amps;
    for (int i = 0; i <= 120; ++i) {
        const double x = -60 + i * 0.5;
        volts.points.push_back({x, from + (to - from) * i / 120});
        amps.points.push_back({x, 0.002 + (i % 2) * 0.0001});
    }
    traces.voltage = {{volts}, true, from, to};
    traces.current = {{amps}, true, 0.002, 0.0021};
    return traces;
}

// The rectangles the view's paint events repaint.
class PaintedRects : public QObject {
  public:
    explicit PaintedRects(QWidget& widget) { widget.installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        }
        return false;
    }

    std::vector<QRect> rects;
};

// Of the frame: the labels and title left of the plot area.
QImage LeftOfThePlot(CTrendView& view) {
    return view.grab(QRect(0, 0, static_cast<int>(view.PlotArea().left()), view.height()))
        .toImage();
}

// New traces within the axes repaint the plot area alone; traces that move an axis, or another
// decimal separator, repaint the whole view, its labels made again.
TEST(TrendView, RepaintsThePlotAreaAloneUnlessAnAxisChanges) {
    CTrendView view('.');
    view.resize(640, 360);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const AxisScale time = RelativeTimeAxis(-60, 0, "s", '.');
    PaintedRects painted(view);
    const auto nextPaint = [&] {
        painted.rects.clear();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !painted.rects.empty(); }));
        return painted.rects.empty() ? QRect() : painted.rects.front();
    };

    view.Show(Ramp(2.60, 2.70), time, TraceStyle::kLine);
    EXPECT_EQ(nextPaint(), view.rect());
    const QImage labels = LeftOfThePlot(view);

    view.Show(Ramp(2.61, 2.69), time, TraceStyle::kLine);
    const QRect inside = view.PlotArea().toAlignedRect();
    EXPECT_EQ(nextPaint(), inside);
    EXPECT_EQ(LeftOfThePlot(view), labels);
    // The plot area repainted alone looks as it does in a repaint of the whole view.
    QImage alone(inside.size(), QImage::Format_RGB32);
    view.render(&alone, QPoint(), QRegion(inside));
    EXPECT_EQ(alone, view.grab().toImage().copy(inside).convertToFormat(QImage::Format_RGB32));

    view.Show(Ramp(12.0, 12.5), time, TraceStyle::kLine);
    EXPECT_EQ(nextPaint(), view.rect());
    const QImage moved = LeftOfThePlot(view);
    EXPECT_NE(moved, labels);

    // Another decimal separator: the same axes, labelled anew.
    view.SetSeparator(',');
    EXPECT_EQ(nextPaint(), view.rect());
    EXPECT_NE(LeftOfThePlot(view), moved);
}

}  // namespace
