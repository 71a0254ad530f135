// SPDX-License-Identifier: MIT
#pragma once
// Draws voltage and current traces on one chart with two value axes that share one grid, a legend
// and the colours of the desktop; the trend window and tolvexusb-decode --plot both draw through
// it, with a plain painter.

#include <QString>
#include <array>
#include <cstdint>

#include "trend/axis_ticks.h"
#include "trend/chart_colors.h"
#include "trend/chart_frame.h"
#include "trend/trace_painter.h"
#include "trend/trend_traces.h"

class QFont;
class QPainter;
class QRectF;

class CTrendChart {
  public:
    // Tick labels use `separator`; the colours start as the application palette's.
    explicit CTrendChart(char separator);

    // Replaces what is drawn: the traces over the time axis `time`. The value axes change only
    // when the traces no longer fit them.
    void Show(TrendTraces traces, const AxisScale& time, TraceStyle style);
    void SetColors(const ChartColors& colors);
    // The value axes labelled anew in `separator`; the time axis comes with the next Show().
    void SetSeparator(char separator);
    void SetTitle(const QString& title);

    ChartLayout LayOut(const QRectF& bounds, const QFont& font) const;
    // Everything but the traces; it changes only when FrameVersion() does.
    void PaintFrame(QPainter& painter, const ChartLayout& layout) const;
    void PaintTraces(QPainter& painter, const ChartLayout& layout) const;
    // Counts the changes to the frame: axes, colours, title.
    std::uint64_t FrameVersion() const { return frameVersion_; }

    // What is drawn, as given to Show().
    const TrendTraces& Traces() const { return traces_; }
    const AxisScale& TimeScale() const { return time_; }
    const AxisScale& VoltageScale() const { return values_.voltage; }
    const AxisScale& CurrentScale() const { return values_.current; }
    const ChartColors& Colors() const { return colors_; }
    const QString& Title() const { return title_; }

  private:
    ChartFrame Frame() const;

    char separator_;
    TrendTraces traces_;
    TraceStyle style_ = TraceStyle::kLine;
    AxisScale time_;
    ValueAxisPair values_;
    // The extents of voltage and current that the value axes were last made for.
    std::array<ValueExtent, 2> madeFor_{};
    ChartColors colors_;
    QString title_;
    std::uint64_t frameVersion_ = 0;
    // Kept between frames; painting a frame fills it.
    mutable CChartTexts texts_;
};
