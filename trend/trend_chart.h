// SPDX-License-Identifier: MIT
#pragma once
// Draws voltage and current traces on one chart with two value axes that share one grid, a legend
// and the colours of the window that paints it; the trend window and tolvexusb-decode --plot both
// draw through it, with a painter of their system's (trend/chart_painter.h).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "trend/axis_ticks.h"
#include "trend/chart_frame.h"
#include "trend/chart_painter.h"
#include "trend/trace_painter.h"
#include "trend/trend_traces.h"

// What the chart shows of the limits and alarms: a line at each limit on its channel's axis, and
// the times alarms stood shaded, x in the time axis' units.
struct ChartLimit {
    int channel = 0;  // 0 voltage, 1 current, 2 power
    double value = 0;
};
struct ChartShade {
    double begin = 0;
    double end = 0;
};
struct ChartAlarms {
    std::vector<ChartLimit> limits;
    std::vector<ChartShade> shades;
};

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
    // The power trace and its axis, beyond the current's, from the next Show() on.
    void SetPowerShown(bool shown);
    // Painted with the traces, under them.
    void SetAlarms(ChartAlarms alarms) { alarms_ = std::move(alarms); }
    const ChartAlarms& Alarms() const { return alarms_; }
    bool PowerShown() const { return powerShown_; }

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
    const AxisScale& PowerScale() const { return power_; }
    const ChartColors& Colors() const { return colors_; }
    const std::string& Title() const { return title_; }

  private:
    ChartFrame Frame() const;
    void PaintAlarms(IChartPainter& painter, const ChartRect& plot, const TraceMaps& maps) const;
    // The power axis for what is drawn, on as many steps as the other two.
    AxisScale MakePowerAxis() const;

    char separator_;
    TrendTraces traces_;
    TraceStyle style_ = TraceStyle::kLine;
    AxisScale time_;
    ValueAxisPair values_;
    // The extents of voltage, current and power that the value axes were last made for.
    std::array<ValueExtent, 3> madeFor_{};
    bool powerShown_ = false;
    ChartAlarms alarms_;
    AxisScale power_;
    ChartColors colors_ = kPaperColors;
    std::string title_;
    std::string meterNames_[2];  // the legend's, while there are two meters
    std::uint64_t frameVersion_ = 0;
};
