// SPDX-License-Identifier: MIT
#pragma once
// A wall time as people and other programs read it: UTC in ISO 8601 with milliseconds,
// "2027-01-02T10:00:00.123Z". Milliseconds are truncated, never rounded up into the next second.

#include <chrono>
#include <string>

std::string FormatUtc(std::chrono::system_clock::time_point when);
