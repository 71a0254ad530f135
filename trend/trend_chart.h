// SPDX-License-Identifier: MIT
#pragma once
// Draws voltage and current traces on one chart with two value axes that share one grid, a legend
// and the colours of the window that paints it; the trend window and tolvexusb-decode --plot both
// draw through it, with a painter of their system's (trend/chart_painter.h).

#include <array>
#include <cstdint>
#include <string>

#include "trend/axis_ticks.h"
#include "trend/chart_frame.h"
#include "trend/chart_painter.h"
#include "trend/trace_painter.h"
#include "trend/trend_traces.h"

class CTrendChart {
  public:
    // Tick labels use `separator`; the colours start as kPaperColors, until the window that paints
    // the chart gives its own.
    explicit CTrendChart(char separator);

    // Replaces what is drawn: the traces over the time axis `time`. The value axes change only
    // when the traces no longer fit them.
    void Show(TrendTraces traces, const AxisScale& time, TraceStyle style);
    void SetColors(const ChartColors& colors);
    // The value axes labelled anew in `separator`; the time axis comes with the next Show().
    void SetSeparator(char separator);
    void SetTitle(const std::string& title);

    ChartLayout LayOut(const ChartRect& bounds, const IChartMeasure& measure) const;
    // Everything but the traces; it changes only when FrameVersion() does.
    void PaintFrame(IChartPainter& painter, const ChartLayout& layout) const;
    void PaintTraces(IChartPainter& painter, const ChartLayout& layout) const;
    // Counts the changes to the frame: axes, colours, title.
    std::uint64_t FrameVersion() const { return frameVersion_; }

    // What is drawn, as given to Show().
    const TrendTraces& Traces() const { return traces_; }
    const AxisScale& TimeScale() const { return time_; }
    const AxisScale& VoltageScale() const { return values_.voltage; }
    const AxisScale& CurrentScale() const { return values_.current; }
    const ChartColors& Colors() const { return colors_; }
    const std::string& Title() const { return title_; }

  private:
    ChartFrame Frame() const;

    char separator_;
    TrendTraces traces_;
    TraceStyle style_ = TraceStyle::kLine;
    AxisScale time_;
    ValueAxisPair values_;
    // The extents of voltage and current that the value axes were last made for.
    std::array<ValueExtent, 2> madeFor_{};
    ChartColors colors_ = kPaperColors;
    std::string title_;
    std::uint64_t frameVersion_ = 0;
};
