// SPDX-License-Identifier: MIT
#include "trend/trend_plot.h"

#include <QImage>

#include "trend/png_file.h"
#include "trend/trend_image.h"

namespace {

constexpr double kBandFromMs = 3600000.0;

}  // namespace

QString PlotTrendPng(const TrendTraces& traces, double xBegin, double xEnd, const TimeAxis& axis,
                     const ChartColors& colors, const QString& path, QSize size) {
    TrendImage plot;
    plot.size = size;
    plot.colors = colors;
    // As in the trend window's hour: past that a column holds so many readings that lines through
    // their extremes merge into a block, and a band with the mean over it keeps them apart.
    plot.style =
        (xEnd - xBegin) * axis.unitMs > kBandFromMs ? TraceStyle::kBand : TraceStyle::kLine;
    return SavePng(
        RenderTrendImage(plot, traces, RelativeTimeAxis(xBegin, xEnd, axis.unit, plot.separator)),
        path);
}
