// SPDX-License-Identifier: MIT
#include "alarms/limit_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ParsedCase {
    const char* name;
    const char* text;
    AlarmChannel channel;
    LimitSide side;
    double threshold;
    double hysteresis;
    int delay;
    bool stop;
    bool start;
    const char* command;
};

class ParseLimitTest : public testing::TestWithParam<ParsedCase> {};

TEST_P(ParseLimitTest, ReadsTheLimitAndItsOptions) {
    const ParsedCase& c = GetParam();
    const auto parsed = ParseLimit(c.text);
    ASSERT_TRUE(std::holds_alternative<LimitSetting>(parsed)) << std::get<std::string>(parsed);
    const LimitSetting& setting = std::get<LimitSetting>(parsed);
    EXPECT_EQ(setting.channel, c.channel);
    EXPECT_EQ(setting.side, c.side);
    EXPECT_DOUBLE_EQ(setting.threshold, c.threshold);
    EXPECT_DOUBLE_EQ(setting.hysteresis, c.hysteresis);
    EXPECT_EQ(setting.delayReadings, c.delay);
    EXPECT_EQ(setting.actions.stopRecording, c.stop);
    EXPECT_EQ(setting.actions.startRecording, c.start);
    EXPECT_EQ(setting.actions.command, c.command);
    // And it reads back as the same limit.
    const auto again = ParseLimit(FormatLimit(setting));
    ASSERT_TRUE(std::holds_alternative<LimitSetting>(again));
    EXPECT_EQ(FormatLimit(std::get<LimitSetting>(again)), FormatLimit(setting));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseLimitTest,
    testing::Values(ParsedCase{"plain_low", "voltage<4.2", AlarmChannel::kVoltage, LimitSide::kLow,
                               4.2, 0, 1, false, false, ""},
                    ParsedCase{"with_unit", "voltage<4.2V", AlarmChannel::kVoltage, LimitSide::kLow,
                               4.2, 0, 1, false, false, ""},
                    ParsedCase{"milli_prefix_and_options", "current>500mA,hysteresis=20mA,delay=3",
                               AlarmChannel::kCurrent, LimitSide::kHigh, 0.5, 0.02, 3, false, false,
                               ""},
                    ParsedCase{"blanks_around", " power > 12 W , stop-recording",
                               AlarmChannel::kPower, LimitSide::kHigh, 12, 0, 1, true, false, ""},
                    ParsedCase{"volt_amperes_for_power", "power>100VA", AlarmChannel::kPower,
                               LimitSide::kHigh, 100, 0, 1, false, false, ""},
                    ParsedCase{"negative_limit", "current<-0.1", AlarmChannel::kCurrent,
                               LimitSide::kLow, -0.1, 0, 1, false, false, ""},
                    ParsedCase{"command_takes_the_rest",
                               "voltage<3,start-recording,command=echo a,b; date",
                               AlarmChannel::kVoltage, LimitSide::kLow, 3, 0, 1, false, true,
                               "echo a,b; date"}),
    [](const testing::TestParamInfo<ParsedCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* text;
    const char* reason;  // a part of the sentence
};

class RefusedLimitTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLimitTest, SaysWhyInOneSentence) {
    const RefusedCase& c = GetParam();
    const auto parsed = ParseLimit(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    const std::string& reason = std::get<std::string>(parsed);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(reason.back(), '.');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedLimitTest,
    testing::Values(RefusedCase{"no_comparison", "voltage=4.2", "has no < or >"},
                    RefusedCase{"unknown_channel", "temperature>40", "Unknown channel"},
                    RefusedCase{"not_a_number", "voltage<four", "is not a number of V"},
                    RefusedCase{"empty_number", "voltage<", "is not a number of V"},
                    RefusedCase{"infinite", "voltage<inf", "is not a number"},
                    RefusedCase{"unit_of_another_channel", "voltage<4.2A", "is not a number of V"},
                    RefusedCase{"negative_hysteresis", "voltage<4.2,hysteresis=-1", "zero or more"},
                    RefusedCase{"delay_zero", "voltage<4.2,delay=0", "1 or more"},
                    RefusedCase{"delay_not_whole", "voltage<4.2,delay=2.5", "whole number"},
                    RefusedCase{"unknown_option", "voltage<4.2,beep", "Unknown limit option"},
                    RefusedCase{"empty_command", "voltage<4.2,command=", "command is empty"},
                    RefusedCase{"both_recording_actions",
                                "voltage<4.2,stop-recording,start-recording", "not both"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

struct SetCase {
    const char* name;
    std::vector<const char*> limits;
    const char* reason;  // empty when the set holds
};

class LimitSetTest : public testing::TestWithParam<SetCase> {};

TEST_P(LimitSetTest, HoldsOrSaysWhyNot) {
    const SetCase& c = GetParam();
    std::vector<LimitSetting> limits;
    for (const char* text : c.limits) {
        limits.push_back(std::get<LimitSetting>(ParseLimit(text)));
    }
    const std::string reason = CheckLimits(limits);
    if (std::string(c.reason).empty()) {
        EXPECT_EQ(reason, "");
    } else {
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, LimitSetTest,
    testing::Values(
        SetCase{"a_band", {"voltage<3.0,hysteresis=0.1", "voltage>4.2,hysteresis=0.1"}, ""},
        SetCase{"channels_apart", {"voltage<3.0", "current<3.5", "power>1"}, ""},
        SetCase{"low_above_high", {"voltage<4.2", "voltage>3.0"}, "is not below its high limit"},
        SetCase{"low_equal_to_high", {"current<1", "current>1"}, "is not below its high limit"},
        SetCase{"hysteresis_as_wide_as_the_band",
                {"voltage<3.0,hysteresis=1.2", "voltage>4.2"},
                "is not smaller than the band"},
        SetCase{"two_low_limits", {"power<1", "power<2"}, "Two low limits for power"}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

}  // namespace
