// SPDX-License-Identifier: MIT
#pragma once
// --plot: the trend chart of a whole capture, drawn into a PNG without a display.

#include <string>
#include <vector>

#include "trend/trend_history.h"

// Returns the exit status: 0 when the image was written, 1 when it could not be.
int PlotReadings(int argc, char** argv, const std::vector<TrendSample>& samples,
                 const std::string& path);
