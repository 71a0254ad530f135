// SPDX-License-Identifier: MIT
#pragma once
// --plot: the trend chart of a whole capture, drawn into a PNG without a display.

#include <string>

#include "trend/capture_traces.h"

// The pixel columns of the image, for the traces to be reduced onto while the capture is read.
int PlotColumns();

// Returns the exit status: 0 when the image was written, 1 when it could not be.
int PlotCapture(int argc, char** argv, const CCaptureTraces& capture, const std::string& path);
