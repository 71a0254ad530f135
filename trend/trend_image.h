// SPDX-License-Identifier: MIT
#pragma once
// The trend chart drawn without a window into an image of a fixed size, for a file that stands on
// its own: a title, and a time axis in clock times.

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

#include "trend/axis_ticks.h"
#include "trend/chart_painter.h"
#include "trend/trace_painter.h"
#include "trend/trend_traces.h"

// Large enough to read on a page or a projector, whatever the window's size.
inline constexpr QSize kTrendImageSize(1600, 800);

struct TrendImage {
    QSize size = kTrendImageSize;
    QString title;  // none when empty
    char separator = '.';
    ChartColors colors = kPaperColors;  // the window's that saves it, or paper's
    TraceStyle style = TraceStyle::kLine;
    bool power = false;  // the power trace and its axis
};

// Needs a QApplication on any platform, offscreen included.
QImage RenderTrendImage(const TrendImage& image, const TrendTraces& traces, const AxisScale& time);

// A time axis from `beginMs` to `endMs` (local clock) whose ticks are round clock times
// ("16:40", or "16:40:30" with steps under a minute); x in seconds from `beginMs`.
AxisScale ClockTimeAxis(std::int64_t beginMs, std::int64_t endMs);

// "TolvexUSB trend, 2026-12-24 16:29:02 to 16:39:02" (the second date only when it differs).
QString TrendImageTitle(std::int64_t beginMs, std::int64_t endMs);
