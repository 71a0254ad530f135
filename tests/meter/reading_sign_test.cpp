// SPDX-License-Identifier: MIT
// A polarity mark and the number of a value: a steady negative reading is negative wherever it is a
// number, an alternating one stays its RMS value, and the window's texts are as they were.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "meter/reading_csv.h"
#include "meter/reading_si.h"
#include "meter/reading_stats.h"
#include "meter/reading_text.h"

namespace {

MeterReading Reading(std::int32_t millivolts, char voltageMark, char currentLetter,
                     std::int32_t current, char currentMark, bool high = false) {
    MeterReading r;
    r.voltageLetter = 'A';
    r.voltage = millivolts;
    r.voltageMark = voltageMark;
    r.currentLetter = currentLetter;
    r.current = current;
    r.currentMark = currentMark;
    r.highCurrent = high;
    r.currentKnown = currentLetter >= 'A' && currentLetter <= 'D';
    return r;
}

constexpr CsvColumn kColumns[] = {
    CsvColumn::kVoltageMillivolts, CsvColumn::kVoltageMark, CsvColumn::kCurrent,
    CsvColumn::kCurrentMark,       CsvColumn::kVolts,       CsvColumn::kAmperes};

struct SignCase {
    const char* name;
    MeterReading reading;
    const char* voltageDisplay;  // the main window, unchanged
    const char* currentDisplay;
    const char* recordLine;  // unchanged
    const char* volts;       // the number everywhere else
    const char* amperes;     // empty: no value
    const char* csv;         // voltage_mV, mark, current, mark, voltage_V, current_A
};

const SignCase kCases[] = {
    {"steady positive", Reading(2658, '+', 'A', 200, '+'), "+2.65 V", "+2.00 mA",
     "+ 2.65 V \t + 2.00 mA\n", "2.658", "0.00200", ",2658,+,200,+,2.658,0.00200"},
    {"steady negative", Reading(27, '-', 'C', 1000, '-', true), "-27 mV", "-1.00 A",
     "- 27 mV \t - 1.00 A\n", "-0.027", "-1.000", ",-27,-,-1000,-,-0.027,-1.000"},
    {"alternating: the RMS value", Reading(27, '~', 'B', 12345, '~'), "~27 mV", "~123.45 mA",
     "~ 27 mV \t ~ 123.45 mA\n", "0.027", "0.12345", ",27,~,12345,~,0.027,0.12345"},
    {"negative volts, alternating current", Reading(12345, '-', 'D', 1234, '~'), "-12.3 V",
     "~123 mA", "- 12.3 V \t ~ 123 mA\n", "-12.345", "0.1234", ",-12345,-,1234,~,-12.345,0.1234"},
    {"negative, no current value", Reading(126250, '-', 'X', 77, '-'), "-126 V", "----",
     "- 126 V \t - ---\n", "-126.250", "", ",-126250,-,,-,-126.250,"},
    {"zero stays zero", Reading(0, '-', 'A', 0, '-'), "-0 mV", "-0.00 mA", "- 0 mV \t - 0.00 mA\n",
     "0.000", "0.00000", ",0,-,0,-,0.000,0.00000"},
    // A span below zero gives a negative value; its mark cannot make it positive.
    {"degenerate span", Reading(-5, '-', 'A', -7, '+'), "--5 mV", "+-0.07 mA",
     "- -5 mV \t + -0.07 mA\n", "-0.005", "-0.00007", ",-5,-,-7,+,-0.005,-0.00007"},
};

TEST(ReadingSign, ASteadyNegativeReadingIsNegativeWhereverItIsANumber) {
    for (const SignCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ReadingTexts texts = BuildReadingTexts(c.reading, '.');
        EXPECT_EQ(texts.voltageDisplay, c.voltageDisplay);
        EXPECT_EQ(texts.currentDisplay, c.currentDisplay);
        EXPECT_EQ(texts.recordLine, c.recordLine);

        const SiReading si = ToSiUnits(c.reading);
        EXPECT_EQ(FormatExact(si.volts), c.volts);
        EXPECT_EQ(si.amperes ? FormatExact(*si.amperes) : std::string(), c.amperes);
        EXPECT_EQ(si.voltageMark, c.reading.voltageMark);
        EXPECT_EQ(si.currentMark, c.reading.currentMark);

        std::string row;
        AppendCsvFields(row, c.reading, kColumns);
        EXPECT_EQ(row, c.csv);

        // The summary's and --stats' figures are the same numbers.
        CReadingStats stats;
        stats.Add(c.reading);
        EXPECT_EQ(FormatExact(*stats.Voltage().Min()), c.volts);
        EXPECT_EQ(FormatExact(*stats.Voltage().Mean()), c.volts);
        EXPECT_EQ(stats.Current().Count(), *c.amperes != '\0' ? 1 : 0);
    }
}

TEST(ReadingSign, SignedValueIsWideEnoughForEveryCount) {
    EXPECT_EQ(SignedValue(2147483647, '-'), -2147483647);
    EXPECT_EQ(SignedValue(-2147483647 - 1, '-'), -2147483648LL);
    EXPECT_EQ(SignedValue(-2147483647 - 1, '+'), -2147483648LL);
    EXPECT_EQ(SignedValue(5, '+'), 5);
    EXPECT_EQ(SignedValue(5, '~'), 5);
}

TEST(ReadingSign, MinAndMaxOfAChannelThatChangesSign) {
    CReadingStats stats;
    for (const MeterReading& r : {Reading(27, '-', 'A', 200, '+'), Reading(25, '-', 'A', 0, '~'),
                                  Reading(30, '+', 'A', 100, '-')}) {
        stats.Add(r);
    }
    EXPECT_EQ(FormatExact(*stats.Voltage().Min()), "-0.027");
    EXPECT_EQ(FormatExact(*stats.Voltage().Max()), "0.030");
    EXPECT_EQ(FormatExact(*stats.Voltage().Mean()), "-0.007");  // -22 / 3, toward zero
    EXPECT_EQ(FormatExact(*stats.Current().Min()), "-0.00100");
    EXPECT_EQ(FormatExact(*stats.Current().Max()), "0.00200");
}

}  // namespace
