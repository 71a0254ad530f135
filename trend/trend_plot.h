// SPDX-License-Identifier: MIT
#pragma once
// The trend chart drawn into an image file without a window.

#include <QSize>
#include <QString>
#include <cstdint>

#include "trend/axis_ticks.h"

#include "trend/chart_painter.h"
#include "trend/trend_traces.h"

inline constexpr QSize kPlotSize(1600, 800);

// `traces` over x from `xBegin` to `xEnd`, as the trend window shows them, in `colors`. Needs a
// QApplication on any platform, offscreen included. The file gets the whole image or stays as it
// was (trend/png_file.h); returns why it could not be written ("No such file or directory"), empty
// when it was.
QString PlotTrendPng(const TrendTraces& traces, double xBegin, double xEnd, const TimeAxis& axis,
                     const ChartColors& colors, const QString& path, QSize size = kPlotSize);

// A range of the history store from `beginMs` to `endMs` (wall times) as the trend window saves
// it: a title that says when, the clock times of `time`, and the power where `traces` has it.
QString PlotRangePng(const TrendTraces& traces, std::int64_t beginMs, std::int64_t endMs,
                     const AxisScale& time, const ChartColors& colors, const QString& path,
                     QSize size = kPlotSize);
