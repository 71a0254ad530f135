// SPDX-License-Identifier: MIT
// A reading's row and its reading back: through the store's own reader and through the view that
// other tools query, and the times a range is given in.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "history/history_row.h"
#include "history/history_time.h"
#include "meter/reading_csv.h"
#include "tests/history/history_fixture.h"

namespace {

constexpr CsvColumn kEveryColumn[] = {
    CsvColumn::kVoltageRange, CsvColumn::kCurrentRange, CsvColumn::kVoltageMillivolts,
    CsvColumn::kVoltageMark,  CsvColumn::kCurrent,      CsvColumn::kCurrentUnit,
    CsvColumn::kCurrentMark,  CsvColumn::kInput,        CsvColumn::kVolts,
    CsvColumn::kAmperes,
};

struct RowCase {
    const char* name;
    char voltageLetter, currentLetter;
    bool high;
    char voltageMark, currentMark;
    std::int32_t voltage, current;
    bool calibrated;
    const char* viewed;  // voltage_v|current_a|marks|ranges|input|calibrated through the view
};

const RowCase kRows[] = {
    {"HighInput", 'D', 'C', true, '+', '+', 12345, 800, false, "12.345|0.8|++|DC|high|0"},
    {"LowInputCalibrated", 'A', 'B', false, '-', '~', 2650, 200, true, "2.65|0.002|-~|AB|low|1"},
    {"RangeH", 'H', 'D', false, '~', '-', 600000, 9999, false, "600.0|0.9999|~-|HD|low|0"},
    {"CurrentWithoutValue", 'B', 'X', true, '+', '+', 26, 0, false, "0.026||++|BX|high|0"},
    {"OddLetters", 'z', '"', false, '+', '+', 7, 0, false, "0.007||++|z\"|low|0"},
};

class RowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTest, ReadsBackAsItWasAndAsTheViewSays) {
    const RowCase& c = GetParam();
    MeterReading r;
    r.voltageLetter = c.voltageLetter;
    r.currentLetter = c.currentLetter;
    r.highCurrent = c.high;
    r.voltageMark = c.voltageMark;
    r.currentMark = c.currentMark;
    r.voltage = c.voltage;
    r.current = c.current;
    r.currentKnown = FindCurrentRange(c.currentLetter) != nullptr;

    TempFolder folder;
    const std::string path = folder.File("rows.sqlite");
    {
        CHistoryStore store;
        ASSERT_TRUE(store.Open(path).ok());
        HistoryBatch batch{
            {"bench", "/dev/ttyUSB0"}, {{1'798'848'000'250, 0, r, c.calibrated}}, {}};
        ASSERT_TRUE(store.Write({batch}).ok());
    }
    const auto rows = AllReadings(path);
    ASSERT_EQ(rows.size(), 1u);
    std::string expected, got;
    AppendCsvFields(expected, r, kEveryColumn);
    AppendCsvFields(got, rows[0].reading, kEveryColumn);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(rows[0].calibrated, c.calibrated);
    EXPECT_EQ(rows[0].utcMs, 1'798'848'000'250);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT coalesce(voltage_v, '') || '|' || coalesce(current_a, '') "
                                 "|| '|' || voltage_mark || current_mark || '|' || voltage_range "
                                 "|| current_range || '|' || input || '|' || calibrated, utc_ms, "
                                 "meter_name, device FROM readings",
                                 -1, &query, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), c.viewed);
    EXPECT_EQ(sqlite3_column_int64(query, 1), 1'798'848'000'250);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 2)), "bench");
    sqlite3_finalize(query);
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryRow, TheCommonRangesPackIntoTwoBytes) {
    for (const char v : {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}) {
        for (const char c : {'A', 'B', 'C', 'D'}) {
            MeterReading r = ReadingOf(1);
            r.voltageLetter = v;
            r.currentLetter = c;
            r.voltageMark = '-';
            r.currentMark = '-';
            EXPECT_LE(PackReadingFlags(r, true), 32767) << v << c;
        }
    }
}

TEST(HistoryTime, ReadsTheTimesOfARange) {
    const std::int64_t now = 1'798'848'000'000;  // 2027-01-02T00:00:00Z
    const struct {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"2027-01-02T00:00:00Z", now},
        {"2027-01-02T00:00:00.25Z", now + 250},
        {"2027-01-02T01:30+01:30", now},
        {"2027-01-01T23:00:00-01:00", now},
        {"now", now},
        {"-2h", now - 7'200'000},
        {"-7d", now - 7 * 86'400'000LL},
        {"-90s", now - 90'000},
        {"-2x", std::nullopt},
        {"-h", std::nullopt},
        {"2027-13-01", std::nullopt},
        {"2027-01-01T25:00Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"2027-01-01T00:00:00Zjunk", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHistoryTime(c.text, now), c.ms) << c.text;
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(ParseHistoryTime("2027-01-02 00:00", now), now);
    EXPECT_EQ(ParseHistoryTime("2027-01-02", now), now);
    std::string text;
    AppendUtcIso(text, now + 7);
    AppendLocalTime(text, now - 1);
    EXPECT_EQ(text, "2027-01-02T00:00:00.007Z2027-01-01 23:59:59.999");
}

}  // namespace
