// SPDX-License-Identifier: MIT
// The Options dialog's checks on OK, as both windows make them.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "settings/options_validation.h"
#include "tests/support/case_name.h"

namespace {

struct ParseCase {
    const char* name;
    const char* text;
    std::optional<int> value;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseIntegerTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseIntegerTest, TakesOneDecimalIntegerWithBlanksAround) {
    EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIntegerTest,
    ::testing::Values(
        ParseCase{"Plain", "42", 42}, ParseCase{"LeadingZeros", "007", 7},
        ParseCase{"Plus", "+5", 5}, ParseCase{"Minus", "-5", -5}, ParseCase{"Spaces", " 42 ", 42},
        ParseCase{"Tabs", "\t42\t", 42}, ParseCase{"LineBreaks", "\n42\r", 42},
        ParseCase{"FormFeeds", "\v42\f", 42},
        // Pasted text: no-break space, ideographic space, line separator.
        ParseCase{"NoBreakSpaces", "\u00A042\u00A0", 42},
        ParseCase{"IdeographicSpace", "\u300042", 42}, ParseCase{"LineSeparator", "\u202842", 42},
        ParseCase{"IntMax", "2147483647", INT_MAX}, ParseCase{"IntMin", "-2147483648", INT_MIN},
        ParseCase{"BeyondIntMax", "2147483648", std::nullopt},
        ParseCase{"BeyondIntMin", "-2147483649", std::nullopt},
        ParseCase{"Empty", "", std::nullopt}, ParseCase{"Blank", "  ", std::nullopt},
        ParseCase{"SignAlone", "+", std::nullopt}, ParseCase{"MinusAlone", "-", std::nullopt},
        ParseCase{"TwoSigns", "+-5", std::nullopt}, ParseCase{"DoublePlus", "++5", std::nullopt},
        ParseCase{"SignThenBlank", "- 5", std::nullopt},
        ParseCase{"BlankInside", "5 5", std::nullopt}, ParseCase{"Fraction", "1.5", std::nullopt},
        ParseCase{"Exponent", "1e3", std::nullopt}, ParseCase{"Grouped", "1,000", std::nullopt},
        ParseCase{"Hexadecimal", "0x10", std::nullopt},
        ParseCase{"TrailingLetter", "3x", std::nullopt},
        // A zero-width space is no white space; an Arabic-Indic digit is no digit.
        ParseCase{"ZeroWidthSpace", "5\u200B", std::nullopt},
        ParseCase{"OtherDigits", "\u0665", std::nullopt}),
    CaseName());

struct OptionsCase {
    const char* name;
    const char* period;
    const char* port;
    std::optional<OptionsField> field;  // the one refused, none when OK succeeds
    const char* notice;
    int periodAfter;  // the members start at 0
    int portAfter;
};

void PrintTo(const OptionsCase& c, std::ostream* out) {
    *out << c.name;
}

class ValidateOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ValidateOptionsTest, RefusesTheFirstFieldThatFailsWithItsNotice) {
    const OptionsCase& c = GetParam();
    int period = 0;
    int port = 0;
    const std::optional<OptionsNotice> notice = ValidateOptions(c.period, c.port, period, port);
    ASSERT_EQ(notice.has_value(), c.field.has_value());
    if (notice) {
        EXPECT_EQ(notice->field, *c.field);
        EXPECT_EQ(notice->text, c.notice);
    }
    EXPECT_EQ(period, c.periodAfter);
    EXPECT_EQ(port, c.portAfter);
}

constexpr const char* kNotAnInteger = "Please enter an integer.";
constexpr const char* kPeriodOutside = "Please enter an integer between 1 and 3600.";
constexpr const char* kPortOutside = "Please enter an integer between 1 and 9.";
constexpr auto kPeriod = OptionsField::kPeriod;
constexpr auto kPort = OptionsField::kPort;

INSTANTIATE_TEST_SUITE_P(
    Fields, ValidateOptionsTest,
    ::testing::Values(OptionsCase{"LowLimits", "1", "1", std::nullopt, "", 1, 1},
                      OptionsCase{"HighLimits", "3600", "9", std::nullopt, "", 3600, 9},
                      OptionsCase{"Spaced", " 42 ", "5", std::nullopt, "", 42, 5},
                      OptionsCase{"PeriodLetters", "abc", "1", kPeriod, kNotAnInteger, 0, 0},
                      OptionsCase{"PeriodEmpty", "", "1", kPeriod, kNotAnInteger, 0, 0},
                      OptionsCase{"PeriodHuge", "99999999999", "1", kPeriod, kNotAnInteger, 0, 0},
                      OptionsCase{"PeriodZero", "0", "1", kPeriod, kPeriodOutside, 0, 0},
                      OptionsCase{"PeriodNegative", "-1", "1", kPeriod, kPeriodOutside, 0, 0},
                      OptionsCase{"PeriodOverLimit", "3601", "1", kPeriod, kPeriodOutside, 0, 0},
                      // A period that passes is kept when the port then fails.
                      OptionsCase{"PortZero", "10", "0", kPort, kPortOutside, 10, 0},
                      OptionsCase{"PortTen", "10", "10", kPort, kPortOutside, 10, 0},
                      OptionsCase{"PortLetter", "10", "x", kPort, kNotAnInteger, 10, 0},
                      OptionsCase{"BothBadPeriodFirst", "0", "0", kPeriod, kPeriodOutside, 0, 0}),
    CaseName());

}  // namespace
