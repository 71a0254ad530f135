// SPDX-License-Identifier: MIT
#pragma once
// A dashed line made of plain ones, so that any painter draws it with the lines it has.

#include <span>
#include <vector>

#include "trend/chart_painter.h"

// The pieces of a dashed line through `points`: each `dash` long, `gap` apart, the pattern
// running on along the whole line, corners included. A single point stays a piece of its own.
std::vector<std::vector<ChartPoint>> DashPieces(std::span<const ChartPoint> points, double dash,
                                                double gap);
