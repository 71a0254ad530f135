// SPDX-License-Identifier: MIT
#include "history/history_time.h"

#include <cstdio>
#include <ctime>
#include <iterator>
#include <utility>

namespace {

constexpr std::int64_t kSecondMs = 1000;

struct SpanUnit {
    char letter;
    std::int64_t ms;
};
constexpr SpanUnit kSpanUnits[] = {
    {'s', kSecondMs},         {'m', kSecondMs * 60},        {'h', kSecondMs * 3600},
    {'d', kSecondMs * 86400}, {'w', kSecondMs * 86400 * 7},
};

// Reads exactly `count` digits at `pos`.
bool Digits(const std::string& text, std::size_t& pos, int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i, ++pos) {
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') {
            return false;
        }
        value = value * 10 + (text[pos] - '0');
    }
    return true;
}

bool Take(const std::string& text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::optional<std::int64_t> ParseSpan(const std::string& text, std::int64_t nowMs) {
    std::int64_t count = 0;
    std::size_t pos = 1;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        if (count > 1'000'000'000) {
            return std::nullopt;
        }
        count = count * 10 + (text[pos] - '0');
    }
    if (pos == 1 || pos + 1 != text.size()) {
        return std::nullopt;
    }
    for (const auto& [letter, ms] : kSpanUnits) {
        if (text[pos] == letter) {
            return nowMs - count * ms;
        }
    }
    return std::nullopt;
}

// Days since the epoch of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<std::int64_t> ParseHistoryTime(const std::string& text, std::int64_t nowMs) {
    if (text == "now") {
        return nowMs;
    }
    if (!text.empty() && text[0] == '-') {
        return ParseSpan(text, nowMs);
    }
    std::size_t pos = 0;
    int year, month, day, hour = 0, minute = 0, second = 0, millis = 0;
    if (!Digits(text, pos, 4, year) || !Take(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Take(text, pos, '-') || !Digits(text, pos, 2, day) || month < 1 || month > 12 || day < 1 ||
        day > 31) {
        return std::nullopt;
    }
    if (Take(text, pos, 'T') || Take(text, pos, ' ')) {
        if (!Digits(text, pos, 2, hour) || !Take(text, pos, ':') || !Digits(text, pos, 2, minute)) {
            return std::nullopt;
        }
        if (Take(text, pos, ':') && !Digits(text, pos, 2, second)) {
            return std::nullopt;
        }
        if (Take(text, pos, '.') || Take(text, pos, ',')) {
            int digits = 0;
            for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
                if (digits < 3) {
                    millis = millis * 10 + (text[pos] - '0');
                }
            }
            if (digits == 0) {
                return std::nullopt;
            }
            for (; digits < 3; ++digits) {
                millis *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 60) {
            return std::nullopt;
        }
    }
    std::optional<std::int64_t> offsetMinutes;
    if (Take(text, pos, 'Z')) {
        offsetMinutes = 0;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos++] == '-' ? -1 : 1;
        int hours, minutes = 0;
        if (!Digits(text, pos, 2, hours) ||
            (Take(text, pos, ':'), !Digits(text, pos, 2, minutes))) {
            return std::nullopt;
        }
        offsetMinutes = sign * (hours * 60 + minutes);
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    if (offsetMinutes) {
        const std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 +
                                     std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 +
                                     second - *offsetMinutes * 60;
        return seconds * kSecondMs + millis;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const std::time_t at = std::mktime(&local);
    if (at == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(at) * kSecondMs + millis;
}

namespace {

// Floor division, so times before 1970 keep a fraction of 0..999.
std::pair<std::int64_t, int> SplitMs(std::int64_t ms) {
    std::int64_t seconds = ms / kSecondMs;
    int millis = static_cast<int>(ms % kSecondMs);
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    return {seconds, millis};
}

void AppendBrokenDown(std::string& out, const std::tm& t, int millis, const char* format) {
    char text[40];
    const int n = std::snprintf(text, sizeof text, format, t.tm_year + 1900, t.tm_mon + 1,
                                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millis);
    out.append(text, static_cast<std::size_t>(n > 0 ? n : 0));
}

}  // namespace

void AppendUtcIso(std::string& out, std::int64_t utcMs) {
    const auto [seconds, millis] = SplitMs(utcMs);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    AppendBrokenDown(out, utc, millis, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ");
}

void AppendLocalTime(std::string& out, std::int64_t utcMs) {
    const auto [seconds, millis] = SplitMs(utcMs);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    AppendBrokenDown(out, local, millis, "%04d-%02d-%02d %02d:%02d:%02d.%03d");
}
