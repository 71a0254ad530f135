// SPDX-License-Identifier: MIT
#include "meter/reading_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "test_frames.h"

namespace {

// Checks the texts shown and recorded for a reading. A voltage or current becomes a number and a
// unit, with surplus digits cut off rather than rounded. The polarity mark is put in front for the
// display, and both channels are joined into one line for the record. The last test runs a whole
// frame through decoding and text building, so it also depends on the decoder's results.
TEST(ReadingText, VoltageTextsTruncate) {
    const struct {
        std::int32_t mv;
        const char* text;
    } cases[] = {{0, "0 mV"},
                 {999, "999 mV"},
                 {1000, "1.00 V"},
                 {1005, "1.00 V"},
                 {9999, "9.99 V"},
                 {10000, "10.0 V"},
                 {12345, "12.3 V"},
                 {99999, "99.9 V"},
                 {100000, "100 V"},
                 {123456, "123 V"},
                 {-5, "-5 mV"},
                 {-123456, "-123456 mV"},
                 {std::numeric_limits<std::int32_t>::max(), "2147483 V"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatVoltage(c.mv, '.'), c.text) << c.mv;
    }
}

TEST(ReadingText, CurrentTextsPerInputAndRange) {
    // The range decides both the value of a count and the decimals shown: 1234 on the low input is
    // 123.4 mA, which 'D' shows as "123 mA", while 12345 on the high input's 'D' is 12.345 A, cut
    // to "12.34 A". The smallest 32-bit value is here because its magnitude does not fit the
    // signed type.
    const struct {
        std::int32_t value;
        bool high;
        char letter;
        const char* text;
    } cases[] = {
        {200, false, 'A', "2.00 mA"},
        {12345, false, 'B', "123.45 mA"},
        {123, false, 'C', "12.3 mA"},
        {1234, false, 'D', "123 mA"},
        {1234, true, 'A', "123.4 mA"},
        {1234, true, 'B', "123.4 mA"},
        {1234, true, 'C', "1.23 A"},
        {12345, true, 'D', "12.34 A"},
        {5, false, 'A', "0.05 mA"},
        {9, true, 'C', "0.00 A"},
        // A negative current is a minus sign and the text of its magnitude.
        {-123, false, 'A', "-1.23 mA"},
        {-123, true, 'C', "-0.12 A"},
        {-7, true, 'A', "-0.7 mA"},
        {-1234, false, 'D', "-123 mA"},
        {std::numeric_limits<std::int32_t>::min(), false, 'A', "-21474836.48 mA"},
        {200, false, 'E', "---"},
        {200, true, '\0', "---"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCurrent(c.value, c.high, c.letter, '.'), c.text)
            << c.value << " high=" << c.high << " " << c.letter;
    }
}

TEST(ReadingText, SeparatorIsUsedUnchanged) {
    // Even a letter is accepted, so the separator is inserted as given.
    for (const char sep : {',', ';', 'x'}) {
        const std::string s(1, sep);
        EXPECT_EQ(FormatVoltage(2658, sep), "2" + s + "65 V");
        EXPECT_EQ(FormatVoltage(12345, sep), "12" + s + "3 V");
        EXPECT_EQ(FormatCurrent(200, false, 'A', sep), "2" + s + "00 mA");
        EXPECT_EQ(FormatCurrent(12345, true, 'D', sep), "12" + s + "34 A");
    }
}

TEST(ReadingText, RangesDisplayAndRecordLine) {
    EXPECT_EQ(FormatRanges('C', 'A'), "C A");
    // The display text has no blank after the mark, but the record line does.
    EXPECT_EQ(FormatDisplay('+', "2.65 V"), "+2.65 V");
    EXPECT_EQ(BuildRecordLine('+', "2.65 V", '~', "2.00 mA"), "+ 2.65 V \t ~ 2.00 mA\n");
}

TEST(ReadingText, TextsOfAWholeReading) {
    const ChannelSamples halfScale = Levels(100, 1100, Flat(600));
    const Frame f = MakeFrame('C', halfScale, 'A', Levels(100, 1100, Split(16, 0, 200)));
    const ReadingTexts t = BuildReadingTexts(ComputeReading(f, {}), ',');
    EXPECT_EQ(t.ranges, "C A");
    EXPECT_EQ(t.voltageDisplay, "+2,65 V");
    EXPECT_EQ(t.currentDisplay, "~2,00 mA");
    EXPECT_EQ(t.recordLine, "+ 2,65 V \t ~ 2,00 mA\n");

    const ReadingTexts unknown =
        BuildReadingTexts(ComputeReading(MakeFrame('C', halfScale, 'Q', halfScale), {}), '.');
    // An unknown range replaces only the value; the mark still comes from the samples.
    EXPECT_EQ(unknown.currentDisplay, "+---");
    EXPECT_EQ(unknown.recordLine, "+ 2.65 V \t + ---\n");
}

}  // namespace
