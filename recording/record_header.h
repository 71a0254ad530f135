// SPDX-License-Identifier: MIT
#pragma once
// The first lines of a record file.

#include <ctime>
#include <string>

// "Start: YYYY.MM.DD - hh:mm:ss\nPeriod: N sec\n\n" for the broken-down local time `start`.
std::string FormatRecordHeader(const std::tm& start, int period);

// The header for the present local time.
std::string RecordHeaderNow(int period);
