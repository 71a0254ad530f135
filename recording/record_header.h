// SPDX-License-Identifier: MIT
#pragma once
// The first lines of a record file.

#include <chrono>
#include <ctime>
#include <string>

// "Start: YYYY.MM.DD - hh:mm:ss\nPeriod: N sec\n\n" for the broken-down local time `start`.
std::string FormatRecordHeader(const std::tm& start, int period);

// The header for the local time at `start`.
std::string RecordHeaderAt(std::chrono::system_clock::time_point start, int period);
