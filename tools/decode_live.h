// SPDX-License-Identifier: MIT
#pragma once
// Headless logging: decodes the live meter port until SIGINT or SIGTERM.

#include "meter/reading.h"
#include "tools/decode_options.h"

// Waits for a device that is not there yet, and for one that went away. Returns the exit status:
// 0 after a stop signal, 1 when the port refused its line settings or standard output fails.
int DecodeLivePort(const DecodeOptions& options, const CalibrationTable& calibration);
