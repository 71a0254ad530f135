// SPDX-License-Identifier: MIT
#include "tools/sim_options.h"

#include <gtest/gtest.h>

namespace {

// Feeds argument lists to ParseSimOptions and checks the SimParse result, the filled SimOptions
// and the error text. Syntax, range letters, kinds and number limits are settled while parsing,
// but whether a range can show a value exactly is settled by CheckSimTargets, which returns an
// empty string when it has no complaint. That is why a test can get kRun and then a complaint
// about the same options. Parse only forwards; its vector parameter lets a test write the
// arguments as a braced list.
SimParse Parse(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    return ParseSimOptions(args, o, error);
}

TEST(SimOptionsTest, EveryOptionLandsWhereItBelongs) {
    SimOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--link",
                     "/tmp/x",
                     "--port",
                     "3",
                     "--voltage-range",
                     "H",
                     "--voltage",
                     "250000",
                     "--voltage-kind",
                     "dc-",
                     "--current-range=D",
                     "--input",
                     "high",
                     "--current",
                     "1500",
                     "--current-kind",
                     "ac",
                     "--drift",
                     "2.5",
                     "--voltage-ramp",
                     "-120.5",
                     "--quiet-after",
                     "4",
                     "--quiet-for=1.5",
                     "--frames",
                     "12",
                     "--fast"},
                    o, error),
              SimParse::kRun)
        << error;
    EXPECT_EQ(o.linkPath, "/tmp/x");
    EXPECT_EQ(o.portNumber, 3);
    EXPECT_EQ(o.target.voltage.letter, 'H');
    EXPECT_EQ(o.target.voltage.value, 250000);
    EXPECT_EQ(o.target.voltage.kind, SignalKind::kSteadyNegative);
    EXPECT_EQ(o.target.current.letter, 'D');
    EXPECT_TRUE(o.target.highCurrent);
    EXPECT_EQ(o.target.current.value, 1500);
    EXPECT_EQ(o.target.current.kind, SignalKind::kAlternating);
    EXPECT_DOUBLE_EQ(o.driftPercent, 2.5);
    EXPECT_DOUBLE_EQ(o.voltageRampMvPerMinute, -120.5);
    EXPECT_DOUBLE_EQ(o.quietAfterSeconds, 4.0);
    EXPECT_DOUBLE_EQ(o.quietForSeconds, 1.5);
    EXPECT_EQ(o.frameLimit, 12);
    EXPECT_TRUE(o.fast);
    EXPECT_TRUE(CheckSimTargets(o).empty());

    ASSERT_EQ(Parse({"--replay", "cap.bin", "--loop"}, o, error), SimParse::kRun) << error;
    EXPECT_EQ(o.replayPath, "cap.bin");
    EXPECT_TRUE(o.loop);
    EXPECT_EQ(Parse({"--fast", "--help"}, o, error), SimParse::kHelp);
    EXPECT_EQ(Parse({"--version", "--bogus"}, o, error), SimParse::kVersion);
}

TEST(SimOptionsTest, DefaultsSendAReadingTheProgramCanShow) {
    SimOptions o;
    std::string error;
    ASSERT_EQ(Parse({}, o, error), SimParse::kRun);
    EXPECT_TRUE(CheckSimTargets(o).empty());
    // Zero can only mean that no limit was given, because "--frames 0" is refused.
    EXPECT_EQ(o.frameLimit, 0);
    EXPECT_LT(o.quietAfterSeconds, 0.0);
    EXPECT_FALSE(o.fast);
}

// The arguments of one refused call and a fragment its reason must contain. The list must not be
// empty, since a failure prints args[0].
struct BadCase {
    std::vector<std::string> args;
    const char* mentions;
};

TEST(SimOptionsTest, BadOptionsAreRefusedWithAReason) {
    const BadCase cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"extra"}, "extra"},
        {{"--port"}, "option '--port' requires an argument"},
        {{"--port", "0"}, "1 to 9"},
        {{"--port", "10"}, "1 to 9"},
        {{"--port", "1x"}, "1 to 9"},
        {{"--voltage-range", "c"}, "letter"},
        {{"--voltage-range", "CC"}, "letter"},
        // Only the meter's own ranges.
        {{"--voltage-range", "I"}, "A to H"},
        {{"--current-range", "E"}, "A to D"},
        {{"--voltage", "-5"}, "0 or more"},
        {{"--voltage", "99999999999"}, "0 or more"},
        {{"--current", "1.5"}, "whole number"},
        {{"--voltage-kind", "dc"}, "dc+, dc- or ac"},
        {{"--input", "medium"}, "low or high"},
        {{"--drift", "101"}, "percentage"},
        {{"--voltage-ramp", "fast"}, "millivolts a minute"},
        {{"--quiet-after", "2"}, "go together"},
        {{"--quiet-for", "0", "--quiet-after", "1"}, "above 0"},
        {{"--quiet-after", "nan", "--quiet-for", "1"}, "seconds"},
        {{"--frames", "0"}, "above 0"},
        {{"--loop"}, "needs --replay"},
        {{"--fast=yes"}, "option '--fast' doesn't allow an argument"},
        {{"--replay", "f", "--voltage", "100"}, "does not apply"},
        {{"--replay", "f", "--drift", "1"}, "does not apply"},
        {{"--replay", "f", "--voltage-ramp", "-1"}, "does not apply"},
    };
    for (const BadCase& c : cases) {
        SimOptions o;
        std::string error;
        EXPECT_EQ(Parse(c.args, o, error), SimParse::kError) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(SimOptionsTest, ValuesTheRangeCannotShowExactlyAreRefused) {
    SimOptions o;
    std::string error;
    // 150 is a well-formed number, so parsing succeeds; only the check against range G refuses it
    // and offers 100.
    ASSERT_EQ(Parse({"--voltage-range", "G", "--voltage", "150"}, o, error), SimParse::kRun);
    EXPECT_NE(CheckSimTargets(o).find("nearest is 100"), std::string::npos) << CheckSimTargets(o);
    ASSERT_EQ(
        Parse({"--current-range", "D", "--current", "99999", "--current-kind", "ac"}, o, error),
        SimParse::kRun);
    EXPECT_NE(CheckSimTargets(o).find("current 99999"), std::string::npos) << CheckSimTargets(o);
}

}  // namespace
