// SPDX-License-Identifier: MIT
#include "meter/reading_si.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "meter/reading_stats.h"
#include "meter/reading_text.h"
#include "meter/value_stats.h"
#include "test_frames.h"

namespace {

// Checks the conversion of a reading to volts and amperes held exactly, as an integer count and a
// power of ten, and the statistics built on such values. The conversion is first compared with
// fixed steps and worked examples. It is then compared with the display texts: a text is parsed
// back to a count and exponent, the exact value is cut to that exponent, and the two counts must
// match. The last tests add values of different steps and look at count, minimum, maximum and
// mean, including the state after a reset.
MeterReading Reading(std::int32_t voltage, char voltageLetter, std::int32_t current,
                     char currentLetter, bool high) {
    MeterReading r;
    r.voltageLetter = voltageLetter;
    r.voltage = voltage;
    r.voltageMark = '+';
    r.currentLetter = currentLetter;
    r.current = current;
    r.currentMark = '~';
    r.highCurrent = high;
    r.currentKnown = currentLetter >= 'A' && currentLetter <= 'D';
    return r;
}

TEST(ReadingSi, StepPerRangeAndInput) {
    // Voltage is always millivolts, whatever the letter (an unknown letter's raw number is shown
    // as millivolts too).
    for (const char letter : {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'Z'}) {
        const SiReading si = ToSiUnits(Reading(2658, letter, 0, 'A', false));
        EXPECT_EQ(si.volts.count, 2658) << letter;
        EXPECT_EQ(si.volts.exponent, -3) << letter;
        EXPECT_EQ(si.voltageMark, '+');
    }
    // For the same letter a count on the high input is worth ten times one on the low input, and
    // ranges C and D count ten times coarser than A and B: 'A' low is 0.01 mA or 10^-5 A, 'C' high
    // is 1 mA or 10^-3 A.
    const struct {
        char letter;
        bool high;
        int exponent;
    } currents[] = {
        {'A', false, -5}, {'B', false, -5}, {'C', false, -4}, {'D', false, -4},
        {'A', true, -4},  {'B', true, -4},  {'C', true, -3},  {'D', true, -3},
    };
    for (const auto& c : currents) {
        const SiReading si = ToSiUnits(Reading(0, 'C', -1234, c.letter, c.high));
        ASSERT_TRUE(si.amperes.has_value()) << c.letter << c.high;
        EXPECT_EQ(si.amperes->count, -1234) << c.letter << c.high;
        EXPECT_EQ(si.amperes->exponent, c.exponent) << c.letter << c.high;
        EXPECT_EQ(si.currentMark, '~');
    }
    // Letters outside 'A' to 'D' must give no amperes at all rather than the raw number. The
    // message prints the code of the letter because '\0' and '\xff' are not readable characters.
    for (const char letter : {'E', 'a', '\0', '\xff'}) {
        for (const bool high : {false, true}) {
            EXPECT_FALSE(ToSiUnits(Reading(0, 'C', 200, letter, high)).amperes.has_value())
                << static_cast<int>(letter);
        }
    }
}

TEST(ReadingSi, CalibrationIsTheReadingsOwn) {
    // The worked example: 2658 mV, 2684 mV with factor 1010; current 2.00 mA on the low input.
    const Frame frame = MakeFrame('C', Levels(100, 1100, Flat(600)), 'A',
                                  Levels(100, 1100, Split(16, 0, 200)), false);
    CalibrationTable calibration;
    calibration.factor.fill(1000);
    // Index 2 is voltage range 'C' and a factor is in thousandths: 2658 * 1010 / 1000 = 2684.58,
    // cut to 2684. The other factors stay at 1000, so the current keeps its 200 counts.
    calibration.factor[2] = 1010;
    EXPECT_EQ(FormatExact(ToSiUnits(ComputeReading(frame, {})).volts), "2.658");
    calibration.valid = true;
    const SiReading si = ToSiUnits(ComputeReading(frame, calibration));
    EXPECT_EQ(FormatExact(si.volts), "2.684");
    ASSERT_TRUE(si.amperes.has_value());
    EXPECT_EQ(FormatExact(*si.amperes), "0.00200");
    EXPECT_EQ(si.currentMark, '~');
}

TEST(ReadingSi, ExactDecimals) {
    // A negative exponent is also the number of decimals printed, so trailing zeros stay: 200 at
    // 10^-5 is "0.00200", not "0.002". A positive exponent appends zeros. The smallest 64-bit
    // count is included because its magnitude does not fit the signed type, so it cannot simply be
    // negated before printing.
    const struct {
        ExactValue value;
        const char* text;
    } cases[] = {
        {{200, -5}, "0.00200"},
        {{2658, -3}, "2.658"},
        {{-5, -3}, "-0.005"},
        {{0, -4}, "0.0000"},
        {{-123456, -3}, "-123.456"},
        {{12345, -3}, "12.345"},
        {{7, 0}, "7"},
        {{7, 2}, "700"},
        {{std::numeric_limits<std::int64_t>::min(), -3}, "-9223372036854775.808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatExact(c.value), c.text);
        EXPECT_DOUBLE_EQ(c.value.ToDouble(), std::stod(c.text)) << c.text;
    }
}

// The number a value text shows, as count and power of ten in volts or amperes.
ExactValue TextNumber(const std::string& text, char separator) {
    // The text must be a number, one blank and a unit; "---" for an unknown range does not fit.
    const auto blank = text.find(' ');
    const std::string number = text.substr(0, blank);
    const std::string unit = text.substr(blank + 1);
    // The exponent starts at -3 for mV and mA and at 0 for V and A, and drops by one for each
    // digit after the separator: "12.3 mA" gives count 123 and exponent -4.
    int exponent = unit[0] == 'm' ? -3 : 0;
    std::int64_t count = 0;
    bool negative = false;
    bool decimals = false;
    for (const char c : number) {
        if (c == '-') {
            negative = true;
        } else if (c == separator) {
            decimals = true;
        } else {
            count = count * 10 + (c - '0');
            exponent -= decimals ? 1 : 0;
        }
    }
    // The sign is applied last, so "-0.00 A" becomes a plain 0 and equals a small negative value
    // cut to 0.
    return {negative ? -count : count, exponent};
}

// The value cut to the text's step: truncation toward zero, as the texts do it.
std::int64_t TruncatedTo(const ExactValue& v, int exponent) {
    // One factor of ten for each power between the two steps: 12345 at 10^-3 cut to 10^-1 is 12345
    // / 100 = 123. The target must not be finer than the value, or the loop does not run and the
    // count comes back unscaled.
    std::int64_t divisor = 1;
    for (int e = v.exponent; e < exponent; ++e) {
        divisor *= 10;
    }
    return v.count / divisor;
}

std::vector<std::int32_t> SampleValues() {
    // Values on both sides of the points where the voltage text changes its decimals, and some
    // negatives, are listed by hand so that they do not depend on chance.
    std::vector<std::int32_t> values = {0,      1,       -1,      9,        10,    99,    100,
                                        999,    1000,    1005,    9999,     10000, 99999, 100000,
                                        123456, -123456, 2147483, -2147483, -999,  -1000, -1005};
    // The fixed seed makes a failing value come up again on the next run. The narrow range is
    // needed because few of the wide values would fall below 100000, where most of the text
    // changes lie.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::int32_t> wide(-50000000, 50000000);
    std::uniform_int_distribution<std::int32_t> narrow(-20000, 200000);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(wide(random));
        values.push_back(narrow(random));
    }
    return values;
}

TEST(ReadingSi, AgreesWithTheTextsOnEveryRangeAndInput) {
    const std::vector<std::int32_t> values = SampleValues();
    for (const char separator : {'.', ','}) {
        for (const std::int32_t v : values) {
            const SiReading si = ToSiUnits(Reading(v, 'C', 0, 'A', false));
            const std::string text = FormatVoltage(v, separator);
            const ExactValue shown = TextNumber(text, separator);
            // TruncatedTo needs the exact value to be at least as fine as the text, so this is
            // asserted before the counts are compared. For 12345 mV the text "12.3 V" gives 123 at
            // 10^-1, and 12345 / 100 is 123 too.
            ASSERT_LE(si.volts.exponent, shown.exponent) << text;
            ASSERT_EQ(TruncatedTo(si.volts, shown.exponent), shown.count)
                << v << " mV: " << text << " vs " << FormatExact(si.volts);
        }
        // Only known ranges are used, since amperes is dereferenced below without a check.
        for (const char letter : {'A', 'B', 'C', 'D'}) {
            for (const bool high : {false, true}) {
                for (const std::int32_t i : values) {
                    const SiReading si = ToSiUnits(Reading(0, 'C', i, letter, high));
                    const std::string text = FormatCurrent(i, high, letter, separator);
                    const ExactValue shown = TextNumber(text, separator);
                    ASSERT_LE(si.amperes->exponent, shown.exponent) << text;
                    ASSERT_EQ(TruncatedTo(*si.amperes, shown.exponent), shown.count)
                        << i << " " << letter << (high ? " high: " : " low: ") << text << " vs "
                        << FormatExact(*si.amperes);
                }
            }
        }
    }
}

TEST(ValueStats, MixedStepsCompareAndAverageExactly) {
    CValueStats stats;
    EXPECT_EQ(stats.Count(), 0);
    EXPECT_FALSE(stats.Min().has_value());
    EXPECT_FALSE(stats.Mean().has_value());

    stats.Add({123, -3});   // 0.123 A on the high input's range C
    stats.Add({1200, -5});  // 0.01200 A on the low input's range A
    stats.Add({-7, -4});    // -0.0007 A
    EXPECT_EQ(stats.Count(), 3);
    // Comparing bare counts would make 1200 the maximum, although 0.01200 A is less than 0.123 A.
    // Minimum and maximum print with the decimals of the value that was added, while the mean uses
    // the finest step seen, 10^-5.
    EXPECT_EQ(FormatExact(*stats.Min()), "-0.0007");
    EXPECT_EQ(FormatExact(*stats.Max()), "0.123");
    // (12300 + 1200 - 70) / 3 = 4476.66... at 10^-5, truncated
    EXPECT_EQ(FormatExact(*stats.Mean()), "0.04476");

    stats.Reset();
    stats.Add({-5, -3});
    stats.Add({-6, -3});
    // The mean of -5 and -6 is -5.5, cut to -5. Its three decimals also show that Reset dropped
    // the finer step of the earlier values.
    EXPECT_EQ(FormatExact(*stats.Mean()), "-0.005");  // toward zero, as the texts truncate
    EXPECT_EQ(FormatExact(*stats.Min()), "-0.006");
    EXPECT_EQ(FormatExact(*stats.Max()), "-0.005");
}

TEST(ReadingStats, EachChannelInItsUnitsAndNoCurrentValueCountsForTheVoltageOnly) {
    CReadingStats stats;
    MeterReading r;
    r.voltageLetter = 'C';
    r.currentLetter = 'A';
    r.currentKnown = true;
    r.voltage = 2658;
    r.current = 200;  // 0.00200 A on the low input's range A
    stats.Add(r);
    r.voltage = 12345;
    r.currentLetter = 'X';  // no value
    // The current still holds 200 from the first reading; with the flag false it must not be
    // counted a second time.
    r.currentKnown = false;
    stats.Add(r);
    EXPECT_EQ(stats.Voltage().Count(), 2);
    EXPECT_EQ(stats.Current().Count(), 1);
    EXPECT_EQ(FormatExact(*stats.Voltage().Max()), "12.345");
    // (2658 + 12345) / 2 = 7501.5 mV, cut to 7501.
    EXPECT_EQ(FormatExact(*stats.Voltage().Mean()), "7.501");
    EXPECT_EQ(FormatExact(*stats.Current().Min()), "0.00200");
    stats.Reset();
    EXPECT_EQ(stats.Voltage().Count(), 0);
    EXPECT_EQ(stats.Current().Count(), 0);
}

}  // namespace
