// SPDX-License-Identifier: MIT
#include "meter/value_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One count of a voltage reading is a millivolt, whatever text it gets; the last digit shown
// steps by 1 mV, 10 mV, 100 mV or 1 V.
TEST(ValueFormat, VoltageBandsCountMillivoltsAndStepByTheirLastDigit) {
    const struct {
        std::int32_t millivolts;
        int stepExponent;
    } cases[] = {{std::numeric_limits<std::int32_t>::min(), -3},
                 {999, -3},
                 {1000, -2},
                 {99999, -1},
                 {100000, 0}};
    for (const auto& c : cases) {
        const ValueFormat& f = VoltageTextFormat(c.millivolts);
        EXPECT_EQ(CountExponent(f), -3) << c.millivolts;
        EXPECT_EQ(ShownStepExponent(f), c.stepExponent) << c.millivolts;
    }
}

// The count of a current reading is 0.01 mA or 0.1 mA on the low-current input and 0.1 mA or
// 1 mA on the high-current input, depending on the range.
TEST(ValueFormat, CurrentRowsCountInTheUnitOfTheirInputAndRange) {
    const struct {
        bool high;
        char letter;
        int countExponent;
        int stepExponent;
    } cases[] = {
        {false, 'A', -5, -5}, {false, 'B', -5, -5}, {false, 'C', -4, -4}, {false, 'D', -4, -3},
        {true, 'A', -4, -4},  {true, 'B', -4, -4},  {true, 'C', -3, -2},  {true, 'D', -3, -2},
    };
    for (const auto& c : cases) {
        const ValueFormat* f = CurrentTextFormat(c.high, c.letter);
        ASSERT_NE(f, nullptr) << c.letter;
        EXPECT_EQ(CountExponent(*f), c.countExponent) << c.letter << " high=" << c.high;
        EXPECT_EQ(ShownStepExponent(*f), c.stepExponent) << c.letter << " high=" << c.high;
    }
    for (const char unknown : {'\0', '@', 'E', 'a'}) {
        EXPECT_EQ(CurrentTextFormat(false, unknown), nullptr) << unknown;
        EXPECT_EQ(CurrentTextFormat(true, unknown), nullptr) << unknown;
    }
}

TEST(ValueFormat, FixedPointTextTruncatesTheMagnitudeAndPadsTheDecimals) {
    const ValueFormat centiAmpere{1, 2, kAmpere};
    EXPECT_EQ(FormatFixed(12345, centiAmpere, '.'), "12.34 A");
    EXPECT_EQ(FormatFixed(10, centiAmpere, '.'), "0.01 A");
    EXPECT_EQ(FormatFixed(-10, centiAmpere, '.'), "-0.01 A");
    EXPECT_EQ(FormatFixed(-9, centiAmpere, '.'), "-0.00 A");
    // A zero separator is a byte of the text like any other.
    EXPECT_EQ(FormatFixed(10, centiAmpere, '\0'), std::string("0\00001 A", 6));
    EXPECT_EQ(FormatFixed(std::numeric_limits<std::int32_t>::min(), {0, 0, kMillivolt}, ','),
              "-2147483648 mV");
}

}  // namespace
