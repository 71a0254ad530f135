// SPDX-License-Identifier: MIT
#include "trend/trend_plot.h"

#include <QImage>

#include "trend/png_file.h"
#include "trend/trend_image.h"

namespace {

constexpr double kBandFromMs = 3600000.0;

// As in the trend window's hour: past that a column holds so many readings that lines through
// their extremes merge into a block, and a band with the mean over it keeps them apart.
TraceStyle StyleFor(double spanMs) {
    return spanMs > kBandFromMs ? TraceStyle::kBand : TraceStyle::kLine;
}

}  // namespace

QString PlotTrendPng(const TrendTraces& traces, double xBegin, double xEnd, const TimeAxis& axis,
                     const ChartColors& colors, const QString& path, QSize size) {
    TrendImage plot;
    plot.size = size;
    plot.colors = colors;
    plot.style = StyleFor((xEnd - xBegin) * axis.unitMs);
    return SavePng(
        RenderTrendImage(plot, traces, RelativeTimeAxis(xBegin, xEnd, axis.unit, plot.separator)),
        path);
}

QString PlotRangePng(const TrendTraces& traces, std::int64_t beginMs, std::int64_t endMs,
                     const AxisScale& time, const ChartColors& colors, const QString& path,
                     QSize size) {
    TrendImage plot;
    plot.size = size;
    plot.colors = colors;
    plot.title = TrendImageTitle(beginMs, endMs);
    plot.style = StyleFor(static_cast<double>(endMs - beginMs));
    plot.power = traces.power.any;
    return SavePng(RenderTrendImage(plot, traces, time), path);
}
