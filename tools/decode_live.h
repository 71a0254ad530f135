// SPDX-License-Identifier: MIT
#pragma once
// Headless logging: decodes the live meter port until SIGINT or SIGTERM.

#include "meter/reading.h"
#include "tools/decode_options.h"

// Returns the exit status: 0 after a stop signal, 1 when the port cannot be opened or configured
// or standard output fails.
int DecodeLivePort(int argc, char** argv, const DecodeOptions& options,
                   const CalibrationTable& calibration);
