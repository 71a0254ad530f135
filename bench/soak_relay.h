// SPDX-License-Identifier: MIT
#pragma once
// Passes the simulator's line on to the program's line as it arrives and notes when the last byte
// of each frame was handed over.

#include <string>

// Runs (in a thread of its own) until the simulator's line hangs up; then waits until the program
// has taken everything and writes "<frame number> <ns>" lines (CLOCK_MONOTONIC) to `logPath`.
// Returns 0, or 1 when a line could not be opened or the log not written.
int RunRelay(const std::string& simDevice, int programLine, const std::string& logPath);
