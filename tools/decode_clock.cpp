// SPDX-License-Identifier: MIT
#include "tools/decode_clock.h"

#include <cstdio>
#include <ctime>

// Formats a clock reading as local date and time with milliseconds, splitting off the whole
// seconds first because the calendar conversion takes no fraction.
std::string FormatLocalTime(std::chrono::system_clock::time_point when) {
    const auto sinceEpoch = when.time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds);
    // Before 1970 the remainder is negative; borrow a second so the fraction stays 0..999.
    if (millis.count() < 0) {
        // duration_cast rounds toward zero: 250 ms before the epoch splits into 0 s and -250 ms,
        // which becomes -1 s and 750 ms.
        millis += std::chrono::seconds(1);
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&t, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis.count()));
    return text;
}
