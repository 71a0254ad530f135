// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>

#include "recording/record_header.h"

namespace {

// The time zone of this process, in the TZ variable's form, and its inverse of gmtime: both
// systems have them, under other names.
void SetTimeZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone);
    _tzset();
#else
    setenv("TZ", zone, 1);
    // Changing TZ alone need not reach the C library's zone data; tzset reads it again, so later
    // conversions to local time use the new zone.
    tzset();
#endif
}

void ResetTimeZone() {
#ifdef _WIN32
    _putenv_s("TZ", "");
    _tzset();
#else
    unsetenv("TZ");
    tzset();
#endif
}

// Takes a reference because the conversion may normalize the fields in place.
std::time_t AsUtc(std::tm& t) {
#ifdef _WIN32
    return _mkgmtime(&t);
#else
    return timegm(&t);
#endif
}

// Takes calendar numbers as written; tm counts years from 1900 and months from 0, so 2008 and 9
// are stored as 108 and 8. Weekday, day of the year and the daylight flag stay 0.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(RecordHeaderTest, FieldsAreZeroPaddedToTheirWidths) {
    const struct {
        std::tm start;
        int period;
        const char* header;
    } cases[] = {
        {At(2008, 9, 17, 19, 58, 58), 10, "Start: 2008.09.17 - 19:58:58\nPeriod: 10 sec\n\n"},
        {At(2026, 1, 2, 3, 4, 5), 1, "Start: 2026.01.02 - 03:04:05\nPeriod: 1 sec\n\n"},
        {At(999, 12, 31, 0, 0, 0), 3600, "Start: 0999.12.31 - 00:00:00\nPeriod: 3600 sec\n\n"},
        {At(2030, 6, 30, 23, 59, 59), -1, "Start: 2030.06.30 - 23:59:59\nPeriod: -1 sec\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRecordHeader(c.start, c.period), c.header);
    }
}

TEST(RecordHeaderTest, NowUsesTheLocalTime) {
    SetTimeZone("UTC+05");  // five hours behind UTC, whatever the machine says
    // The same clock on both sides: std::time() may read a coarser clock that is still in the
    // previous second when system_clock has passed into the next.
    using std::chrono::system_clock;
    const std::time_t before = system_clock::to_time_t(system_clock::now());
    const std::string header = RecordHeaderAt(system_clock::now(), 7);
    const std::time_t after = system_clock::to_time_t(system_clock::now());

    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        header, m,
        std::regex(
            R"(Start: (\d{4})\.(\d{2})\.(\d{2}) - (\d{2}):(\d{2}):(\d{2})\nPeriod: 7 sec\n\n)")))
        << header;
    std::tm shown = At(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]),
                       std::stoi(m[5]), std::stoi(m[6]));
    const std::time_t asUtc = AsUtc(shown);
    constexpr std::time_t kBehind = 5L * 3600L;
    EXPECT_GE(asUtc, before - kBehind);
    EXPECT_LE(asUtc, after - kBehind);
    ResetTimeZone();
}

}  // namespace
