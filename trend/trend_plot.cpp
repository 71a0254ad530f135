// SPDX-License-Identifier: MIT
#include "trend/trend_plot.h"

#include <QGuiApplication>
#include <QImage>

#include "trend/png_file.h"
#include "trend/trend_image.h"

QString PlotTrendPng(const TrendTraces& traces, double xBegin, double xEnd, const TimeAxis& axis,
                     const QString& path, QSize size) {
    TrendImage plot;
    plot.size = size;
    plot.palette = QGuiApplication::palette();
    return SavePng(
        RenderTrendImage(plot, traces, RelativeTimeAxis(xBegin, xEnd, axis.unit, plot.separator)),
        path);
}
