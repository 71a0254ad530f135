// SPDX-License-Identifier: MIT
#pragma once
// The trend chart of a whole run of readings, drawn into an image file without a window.

#include <QSize>
#include <QString>
#include <vector>

#include "trend/trend_history.h"

inline constexpr QSize kPlotSize(1600, 800);

// Needs a QApplication on any platform, offscreen included. Returns why the file could not be
// written ("No such file or directory"), empty when it was.
QString PlotTrendPng(const std::vector<TrendSample>& samples, const QString& path,
                     QSize size = kPlotSize);
