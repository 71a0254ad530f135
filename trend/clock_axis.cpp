// SPDX-License-Identifier: MIT
#include "trend/clock_axis.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>

namespace {

// Round clock steps, in seconds: about eight ticks across the view.
constexpr std::int64_t kClockSteps[] = {1,     2,     5,      10,     15,      30,     60,    120,
                                        300,   600,   900,    1800,   3600,    7200,   10800, 21600,
                                        43200, 86400, 172800, 604800, 1209600, 2592000};
constexpr std::int64_t kTicksWanted = 8;
constexpr std::int64_t kDayS = 86400;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::tm LocalTm(std::int64_t wallMs);

// How far local time is ahead of UTC at `wallMs`.
std::int64_t LocalOffsetMs(std::int64_t wallMs) {
    const std::tm t = LocalTm(wallMs);
    const std::int64_t localS = DaysFromCivil(t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1),
                                              static_cast<unsigned>(t.tm_mday)) *
                                    kDayS +
                                std::int64_t{t.tm_hour} * 3600 + std::int64_t{t.tm_min} * 60 +
                                t.tm_sec;
    const std::int64_t utcS = wallMs >= 0 ? wallMs / 1000 : (wallMs - 999) / 1000;
    return (localS - utcS) * 1000;
}

std::tm LocalTm(std::int64_t wallMs) {
    const std::time_t at =
        static_cast<std::time_t>(wallMs >= 0 ? wallMs / 1000 : (wallMs - 999) / 1000);
    std::tm local{};
    localtime_r(&at, &local);
    return local;
}

// What a tick says: the clock time, with the date where the view spans days, or the date alone
// at whole days.
std::string TickLabel(std::int64_t wallMs, std::int64_t stepS, bool withDate) {
    const std::tm t = LocalTm(wallMs);
    char text[32];
    if (stepS >= kDayS) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday);
    } else if (withDate) {
        std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min);
    } else if (stepS < 60) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", t.tm_hour, t.tm_min);
    }
    return text;
}

}  // namespace

std::string LocalTimeText(std::int64_t wallMs) {
    const std::tm t = LocalTm(wallMs);
    const std::int64_t ms = ((wallMs % 1000) + 1000) % 1000;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms));
    return text;
}

AxisScale LocalClockAxis(std::int64_t beginMs, std::int64_t endMs, const TimeAxis& axis) {
    const std::int64_t spanS = std::max<std::int64_t>(1, (endMs - beginMs) / 1000);
    const std::int64_t* step = std::begin(kClockSteps);
    while (step + 1 != std::end(kClockSteps) && *step * kTicksWanted < spanS) {
        ++step;
    }
    const std::int64_t stepMs = *step * 1000;
    const std::tm first = LocalTm(beginMs);
    const std::tm last = LocalTm(endMs);
    const bool spansDays = first.tm_yday != last.tm_yday || first.tm_year != last.tm_year;
    // Round in local time, so that hourly ticks fall on the hour and daily ones at midnight.
    const std::int64_t offsetMs = LocalOffsetMs(beginMs);
    const std::int64_t local = beginMs + offsetMs;
    const std::int64_t firstTick =
        (local / stepMs + (local % stepMs > 0 ? 1 : 0)) * stepMs - offsetMs;
    AxisScale scale;
    scale.title = spansDays ? "date and time" : "time";
    const auto x = [&](std::int64_t ms) { return static_cast<double>(ms - endMs) / axis.unitMs; };
    scale.low = x(beginMs);
    scale.high = 0;
    for (std::int64_t tick = firstTick; tick <= endMs; tick += stepMs) {
        scale.ticks.push_back({x(tick), TickLabel(tick, *step, spansDays)});
    }
    return scale;
}
