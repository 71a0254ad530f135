// SPDX-License-Identifier: MIT
#include "meter/reading_csv.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// Checks the CSV text of a meter reading, for the header line as well as the data row. Both are
// appended to a string that the caller may have started with a cell of its own, so each appended
// name or field brings its comma in front. The list of columns passed in decides which ones appear
// and in what order, and header and row agree only when given the same list. The readings are
// filled in by hand, without decoding a frame, which lets the cases use letters and values chosen
// freely.
constexpr CsvColumn kEveryColumn[] = {
    CsvColumn::kVoltageRange, CsvColumn::kCurrentRange, CsvColumn::kVoltageMillivolts,
    CsvColumn::kVoltageMark,  CsvColumn::kCurrent,      CsvColumn::kCurrentUnit,
    CsvColumn::kCurrentMark,  CsvColumn::kInput,        CsvColumn::kVolts,
    CsvColumn::kAmperes,
};

MeterReading Reading(char voltageLetter, std::int32_t millivolts, char voltageMark,
                     char currentLetter, std::int32_t current, char currentMark, bool high) {
    MeterReading r;
    r.voltageLetter = voltageLetter;
    r.voltage = millivolts;
    r.voltageMark = voltageMark;
    r.currentLetter = currentLetter;
    r.current = current;
    r.currentMark = currentMark;
    r.highCurrent = high;
    // A letter outside 'A' to 'D' has no current value, so 'X' or '"' leaves the current, unit and
    // ampere cells empty while the mark is still written.
    r.currentKnown = currentLetter >= 'A' && currentLetter <= 'D';
    return r;
}

TEST(ReadingCsv, HeaderNamesEachColumnInTheOrderAsked) {
    std::string header = "frame";
    AppendCsvHeader(header, kEveryColumn);
    EXPECT_EQ(header,
              "frame,voltage_range,current_range,voltage_mV,voltage_mark,current,current_unit,"
              "current_mark,input,voltage_V,current_A");
    // The last column is asked for before the first, so a fixed output order would fail here.
    constexpr CsvColumn kSome[] = {CsvColumn::kAmperes, CsvColumn::kVoltageRange};
    header = "time";
    AppendCsvHeader(header, kSome);
    EXPECT_EQ(header, "time,current_A,voltage_range");
}

TEST(ReadingCsv, EachFieldAsTheReadingHasIt) {
    const struct {
        const char* name;
        MeterReading reading;
        const char* fields;
    } cases[] = {
        {"low input, fine range", Reading('C', 2658, '+', 'A', 200, '~', false),
         ",C,A,2658,+,200,0.01 mA,~,low,2.658,0.00200"},
        {"high input", Reading('A', 26, '-', 'C', 1000, '+', true),
         ",A,C,-26,-,1000,1 mA,+,high,-0.026,1.000"},
        {"no current value", Reading('H', 126250, '+', 'X', 77, '+', false),
         ",H,X,126250,+,,,+,low,126.250,"},
        {"negative", Reading('A', -5, '-', 'B', -12345, '-', false),
         ",A,B,-5,-,-12345,0.01 mA,-,low,-0.005,-0.12345"},
        // Raw letters that would break the row are quoted, a quote doubled.
        {"letters to quote", Reading(',', 7, '~', '"', 0, '~', false),
         ",\",\",\"\"\"\",7,~,,,~,low,0.007,"},
        {"line break letter", Reading('\n', 7, '~', '\r', 0, '~', true),
         ",\"\n\",\"\r\",7,~,,,~,high,0.007,"},
    };
    for (const auto& c : cases) {
        std::string row;
        AppendCsvFields(row, c.reading, kEveryColumn);
        EXPECT_EQ(row, c.fields) << c.name;
    }
}

TEST(ReadingCsv, FieldsFollowTheColumnsAsked) {
    constexpr CsvColumn kExport[] = {CsvColumn::kVolts, CsvColumn::kAmperes,
                                     CsvColumn::kVoltageMark, CsvColumn::kCurrentMark,
                                     CsvColumn::kInput};
    std::string row = "12:00";
    AppendCsvFields(row, Reading('C', 2658, '+', 'A', 200, '~', false), kExport);
    EXPECT_EQ(row, "12:00,2.658,0.00200,+,~,low");
}

}  // namespace
