// SPDX-License-Identifier: MIT
#pragma once
// Wall-clock stamps for live rows.

#include <chrono>
#include <string>

// Local time as "YYYY-MM-DD HH:MM:SS.mmm" (milliseconds truncated).
std::string FormatLocalTime(std::chrono::system_clock::time_point when);
