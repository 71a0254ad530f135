// SPDX-License-Identifier: MIT
#include "energy/energy_sink.h"

#include <gtest/gtest.h>

#include <optional>

#include "energy/reading_channels.h"

namespace {

MeterReading Reading(std::int32_t millivolts, char voltageMark, std::int32_t current,
                     char currentMark, char currentLetter = 'C', bool highCurrent = true) {
    MeterReading r;
    r.voltageLetter = 'C';
    r.voltage = millivolts;
    r.voltageMark = voltageMark;
    r.currentLetter = currentLetter;
    r.highCurrent = highCurrent;
    r.current = current;
    r.currentMark = currentMark;
    r.currentKnown = currentLetter >= 'A' && currentLetter <= 'D';
    return r;
}

struct ChannelsCase {
    const char* name;
    MeterReading reading;
    double volts;
    std::optional<double> amperes;
    std::optional<double> power;
    PowerKind kind;
};

class ReadingChannelsTest : public testing::TestWithParam<ChannelsCase> {};

TEST_P(ReadingChannelsTest, SteadyNegativeIsNegativeAndAlternatingIsItsRms) {
    const ChannelsCase& c = GetParam();
    const ReadingChannels channels = ChannelsOf(c.reading);
    EXPECT_DOUBLE_EQ(channels.volts.value, c.volts);
    ASSERT_EQ(channels.amperes.has_value(), c.amperes.has_value());
    if (c.amperes) {
        EXPECT_DOUBLE_EQ(channels.amperes->value, *c.amperes);
    }
    ASSERT_EQ(channels.power.has_value(), c.power.has_value());
    if (c.power) {
        EXPECT_NEAR(channels.power->value, *c.power, 1e-12);
        EXPECT_EQ(channels.power->kind, c.kind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingChannelsTest,
    testing::Values(
        // 1 mA steps on the high-current input in range 'C'.
        ChannelsCase{"steady_positive", Reading(5012, '+', 500, '+'), 5.012, 0.5, 2.506,
                     PowerKind::kWatts},
        ChannelsCase{"current_flowing_back", Reading(5012, '+', 500, '-'), 5.012, -0.5, -2.506,
                     PowerKind::kWatts},
        ChannelsCase{"steady_negative_voltage", Reading(27, '-', 100, '-'), -0.027, -0.1, 0.0027,
                     PowerKind::kWatts},
        ChannelsCase{"alternating", Reading(230000, '~', 100, '~'), 230.0, 0.1, 23.0,
                     PowerKind::kVoltAmperes},
        // 0.01 mA steps on the low-current input in range 'A'.
        ChannelsCase{"low_current_input", Reading(3300, '+', 200, '+', 'A', false), 3.3, 0.002,
                     0.0066, PowerKind::kWatts},
        ChannelsCase{"no_current_value", Reading(3300, '+', 0, '+', 'X'), 3.3, std::nullopt,
                     std::nullopt, PowerKind::kWatts}),
    [](const testing::TestParamInfo<ChannelsCase>& info) { return std::string(info.param.name); });

class EnergySinkTest : public testing::Test {
  protected:
    void Feed(std::int64_t ms, const MeterReading& reading) {
        StampedReading stamped;
        stamped.stamp.monotonic =
            std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms));
        stamped.meter = &meter_;
        stamped.reading = reading;
        sink_.OnReading(stamped);
    }
    void Change(SessionEvent event) {
        StateChange change;
        change.meter = &meter_;
        change.event = event;
        sink_.OnStateChange(change);
    }

    MeterIdentity meter_{"bench", "/dev/ttyUSB0"};
    CEnergySink sink_;
};

TEST_F(EnergySinkTest, AddsNothingAcrossAQuietTickOrAPortThatWentAway) {
    const MeterReading fiveWatts = Reading(5000, '+', 1000, '+');
    Feed(0, fiveWatts);
    Feed(200, fiveWatts);  // 200 ms at 5 W
    Change(SessionEvent::kMeterQuiet);
    Feed(1400, fiveWatts);
    Feed(1600, fiveWatts);  // 200 ms more
    Change(SessionEvent::kPortNotReady);
    Feed(9000, fiveWatts);
    Change(SessionEvent::kRecordingStarted);  // not a gap
    Feed(9200, fiveWatts);                    // 200 ms more
    EXPECT_EQ(sink_.Totals().runMs, 600);
    EXPECT_NEAR(sink_.Totals().energyWh, 5.0 * 0.6 / 3600, 1e-15);
    EXPECT_NEAR(sink_.Totals().chargeAh, 1.0 * 0.6 / 3600, 1e-15);
    ASSERT_TRUE(sink_.Latest().has_value());
    EXPECT_DOUBLE_EQ(sink_.Latest()->power->value, 5.0);
}

}  // namespace
