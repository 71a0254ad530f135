// SPDX-License-Identifier: MIT
#pragma once
// The frame of the trend chart around its plot area: background, an optional title, the legend,
// the grid, and the three axes with their lines, tick marks, labels and titles. It changes only
// with the axes, the colours, the title and the size, so a window can keep it painted.

#include <string>

#include "trend/axis_ticks.h"
#include "trend/chart_painter.h"

// What the frame shows.
struct ChartFrame {
    const AxisScale& time;
    const AxisScale& voltage;
    const AxisScale& current;
    const ChartColors& colors;
    const std::string& title;          // none when empty
    const AxisScale* power = nullptr;  // a third value axis beyond the current's, when shown
    // With a second meter, the legend has a row for each, headed by its name; none when empty.
    std::string shownMeter = {};
    std::string comparedMeter = {};
};

// Where the frame's parts go in `bounds`.
struct ChartLayout {
    ChartRect bounds;
    ChartRect plot;  // on whole pixels
    double legendTop = 0;
    // The widest tick label of the value axes, left and right.
    double leftLabels = 0;
    double rightLabels = 0;
    // The power axis: its widest label, and how far right of the plot area its line lies.
    double powerLabels = 0;
    double powerOffset = 0;
};

// The plot area is what the labels and titles, measured by `measure`, leave of `bounds`.
ChartLayout LayOutChart(const ChartFrame& frame, const ChartRect& bounds,
                        const IChartMeasure& measure);
void PaintChartFrame(IChartPainter& painter, const ChartFrame& frame, const ChartLayout& layout);
