// SPDX-License-Identifier: MIT
#include "energy/power.h"

#include <gtest/gtest.h>

namespace {

struct PowerCase {
    const char* name;
    ChannelValue volts;
    ChannelValue amperes;
    double value;
    PowerKind kind;
};

class PowerTest : public testing::TestWithParam<PowerCase> {};

TEST_P(PowerTest, IsRealWhereBothAreSteadyAndApparentWhereEitherAlternates) {
    const PowerCase& c = GetParam();
    const PowerSample power = PowerOf(c.volts, c.amperes);
    EXPECT_DOUBLE_EQ(power.value, c.value);
    EXPECT_EQ(power.kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, PowerTest,
    testing::Values(
        PowerCase{"both_positive", {5.0, false}, {0.5, false}, 2.5, PowerKind::kWatts},
        PowerCase{"current_back", {5.0, false}, {-0.5, false}, -2.5, PowerKind::kWatts},
        PowerCase{"both_negative", {-5.0, false}, {-0.5, false}, 2.5, PowerKind::kWatts},
        PowerCase{"voltage_alternates", {230.0, true}, {0.1, false}, 23.0, PowerKind::kVoltAmperes},
        // An alternating channel's value is an RMS value; a steady negative one is
        // signed, and apparent power has no sign.
        PowerCase{"current_alternates_voltage_negative",
                  {-12.0, false},
                  {2.0, true},
                  24.0,
                  PowerKind::kVoltAmperes},
        PowerCase{"nothing_flows", {5.0, false}, {0.0, false}, 0.0, PowerKind::kWatts}),
    [](const testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

TEST(PowerUnit, NamesApparentPowerAsVoltAmperes) {
    EXPECT_STREQ(PowerUnit(PowerKind::kWatts), "W");
    EXPECT_STREQ(PowerUnit(PowerKind::kVoltAmperes), "VA");
    EXPECT_STREQ(EnergyUnit(PowerKind::kVoltAmperes), "VAh");
}

}  // namespace
