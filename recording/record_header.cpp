// SPDX-License-Identifier: MIT
#include "recording/record_header.h"

#include <cstdio>

// Turns a start time and a period into the opening lines of a record, taking either broken-down
// time or a clock value.
std::string FormatRecordHeader(const std::tm& start, int period) {
    char text[96];
    // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024.01.
    const int length = std::snprintf(
        text, sizeof text, "Start: %4.4d.%2.2d.%2.2d - %2.2d:%2.2d:%2.2d\nPeriod: %d sec\n\n",
        start.tm_year + 1900, start.tm_mon + 1, start.tm_mday, start.tm_hour, start.tm_min,
        start.tm_sec, period);
    // A negative length means formatting failed and gives an empty header.
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string RecordHeaderAt(std::chrono::system_clock::time_point start, int period) {
    const std::time_t at = std::chrono::system_clock::to_time_t(start);
    std::tm local{};
    localtime_r(&at, &local);
    return FormatRecordHeader(local, period);
}
