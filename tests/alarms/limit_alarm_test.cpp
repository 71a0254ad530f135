// SPDX-License-Identifier: MIT
#include "alarms/limit_alarm.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One step fed to the alarm: a value, a reading without one, a gap, or the user's acknowledgement.
struct Step {
    enum Kind { kValue, kNoValue, kGap, kAcknowledge } kind = kValue;
    double value = 0;
};

Step V(double value) {
    return {Step::kValue, value};
}
constexpr Step kNone{Step::kNoValue};
constexpr Step kGap{Step::kGap};
constexpr Step kAck{Step::kAcknowledge};

struct AlarmCase {
    const char* name;
    LimitSetting setting;
    std::vector<Step> steps;
    // One letter a step: '.' nothing, 'R' rise, 'C' clear, 'K' acknowledged.
    std::string events;
    bool standsAtEnd;
};

LimitSetting Low(double threshold, double hysteresis, int delay) {
    LimitSetting setting;
    setting.side = LimitSide::kLow;
    setting.threshold = threshold;
    setting.hysteresis = hysteresis;
    setting.delayReadings = delay;
    return setting;
}

LimitSetting High(double threshold, double hysteresis, int delay) {
    LimitSetting setting = Low(threshold, hysteresis, delay);
    setting.side = LimitSide::kHigh;
    return setting;
}

char Letter(const std::optional<AlarmEvent>& event) {
    if (!event) {
        return '.';
    }
    switch (event->kind) {
        case AlarmEventKind::kRise:
            return 'R';
        case AlarmEventKind::kClear:
            return 'C';
        case AlarmEventKind::kAcknowledge:
            return 'K';
    }
    return '?';
}

class LimitAlarmTest : public testing::TestWithParam<AlarmCase> {};

TEST_P(LimitAlarmTest, RisesAfterItsDelayClearsByItsHysteresisAndStaysLatched) {
    const AlarmCase& c = GetParam();
    CLimitAlarm alarm(c.setting);
    std::string events;
    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::kValue:
                events += Letter(alarm.Feed(step.value));
                break;
            case Step::kNoValue:
                events += Letter(alarm.Feed(std::nullopt));
                break;
            case Step::kGap:
                alarm.Gap();
                events += '.';
                break;
            case Step::kAcknowledge:
                events += Letter(alarm.Acknowledge());
                break;
        }
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(alarm.Stands(), c.standsAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LimitAlarmTest,
    testing::Values(
        AlarmCase{"rises_at_the_reading_that_completes_its_delay",
                  Low(3.0, 0.1, 3),
                  {V(3.1), V(2.9), V(2.9), V(2.9), V(2.9)},
                  "...R.",
                  true},
        AlarmCase{"a_reading_inside_starts_the_delay_again",
                  Low(3.0, 0.1, 3),
                  {V(2.9), V(2.9), V(3.0), V(2.9), V(2.9), V(2.9)},
                  ".....R",
                  true},
        AlarmCase{"hovering_on_the_limit_never_chatters",
                  Low(3.0, 0.1, 1),
                  {V(2.99), V(3.01), V(2.99), V(3.05), V(2.98), V(3.09)},
                  "R.....",
                  true},
        AlarmCase{"clears_once_back_inside_by_the_hysteresis",
                  Low(3.0, 0.1, 1),
                  {V(2.9), V(3.05), V(3.1), V(3.2)},
                  "R.C.",
                  true},
        AlarmCase{"acknowledged_after_it_cleared_stands_no_more",
                  Low(3.0, 0.1, 1),
                  {V(2.9), V(3.2), kAck},
                  "RCK",
                  false},
        AlarmCase{"acknowledged_while_active_stands_until_it_clears",
                  High(5.25, 0.05, 1),
                  {V(5.3), kAck, V(5.4), V(5.19)},
                  "RK.C",
                  false},
        AlarmCase{"nothing_to_acknowledge", High(5.25, 0.05, 1), {V(5.0), kAck}, "..", false},
        AlarmCase{"rising_again_needs_a_new_acknowledgement",
                  High(5.25, 0.05, 1),
                  {V(5.3), kAck, V(5.0), V(5.3)},
                  "RKCR",
                  true},
        AlarmCase{"a_gap_starts_the_delay_again",
                  Low(3.0, 0.0, 2),
                  {V(2.9), kGap, V(2.9), V(2.9)},
                  "...R",
                  true},
        AlarmCase{"a_gap_leaves_a_risen_alarm_standing",
                  Low(3.0, 0.0, 1),
                  {V(2.9), kGap, V(2.95)},
                  "R..",
                  true},
        AlarmCase{"a_reading_without_the_value_breaks_the_run",
                  Low(3.0, 0.0, 2),
                  {V(2.9), kNone, V(2.9), V(2.9)},
                  "...R",
                  true},
        AlarmCase{
            "exactly_on_the_limit_is_inside", High(5.0, 0.0, 1), {V(5.0), V(5.0001)}, ".R", true}),
    [](const testing::TestParamInfo<AlarmCase>& info) { return std::string(info.param.name); });

// After a restart the state kept in the store comes back: a standing alarm still stands and
// clears or is acknowledged as it would have been.
TEST(LimitAlarm, AStandingAlarmRestoredAfterARestartClearsAndIsAcknowledgedAsBefore) {
    CLimitAlarm alarm(Low(3.0, 0.1, 2));
    alarm.Restore(/*active=*/true, /*acknowledged=*/false);
    EXPECT_TRUE(alarm.Stands());
    EXPECT_FALSE(alarm.Feed(2.8).has_value());  // risen already: no second rise
    ASSERT_TRUE(alarm.Feed(3.2).has_value());
    EXPECT_TRUE(alarm.Stands());  // cleared, not acknowledged
    ASSERT_TRUE(alarm.Acknowledge().has_value());
    EXPECT_FALSE(alarm.Stands());

    CLimitAlarm seen(Low(3.0, 0.1, 1));
    seen.Restore(/*active=*/false, /*acknowledged=*/true);
    EXPECT_FALSE(seen.Stands());
    EXPECT_FALSE(seen.Acknowledge().has_value());
}

}  // namespace
