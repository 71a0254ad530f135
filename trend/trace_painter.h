// SPDX-License-Identifier: MIT
#pragma once
// The traces of the trend chart, painted straight into its plot area: a line through each pixel
// column's extremes, or a band with the mean over it, each piece between two gaps on its own.

#include "trend/chart_painter.h"
#include "trend/trend_traces.h"

// Lines through each pixel column's extremes, or a light band from its smallest to its largest
// value with the mean drawn over it (when a column holds so many readings that a line would fill
// it as a block).
enum class TraceStyle { kLine, kBand };

// Where a value lands in the plot area: x from `xBegin` to `xEnd` across it, y from `yLow` at its
// bottom to `yHigh` at its top.
class CPlotMap {
  public:
    CPlotMap(const ChartRect& area, double xBegin, double xEnd, double yLow, double yHigh);

    ChartPoint operator()(double x, double y) const {
        return {left_ + (x - xBegin_) * xScale_, bottom_ - (y - yLow_) * yScale_};
    }

  private:
    double xBegin_, yLow_, left_, bottom_, xScale_, yScale_;
};

struct TraceMaps {
    CPlotMap voltage;
    CPlotMap current;
    CPlotMap power;
};

// Clipped to `area`.
void PaintTraces(IChartPainter& painter, const ChartRect& area, const TrendTraces& traces,
                 TraceStyle style, const TraceMaps& maps, const TraceColors& colors);
