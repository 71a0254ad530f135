// SPDX-License-Identifier: MIT
#include "energy/power_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "energy/energy_csv.h"

namespace {

// Current letter 'A' on the low input counts 0.01 mA.
MeterReading Reading(std::int32_t millivolts, char voltageMark, std::int32_t current,
                     char currentMark, char currentLetter = 'A') {
    MeterReading r;
    r.voltageLetter = 'C';
    r.voltage = millivolts;
    r.voltageMark = voltageMark;
    r.currentLetter = currentLetter;
    r.current = current;
    r.currentMark = currentMark;
    r.currentKnown = currentLetter >= 'A' && currentLetter <= 'D';
    return r;
}

struct PowerCase {
    const char* name;
    MeterReading reading;
    const char* value;  // "" for none
    PowerKind kind;
};

class ExactPowerTest : public testing::TestWithParam<PowerCase> {};

TEST_P(ExactPowerTest, IsTheProductOfBothExactValuesInTheKindTheMarksGive) {
    const PowerCase& c = GetParam();
    const std::optional<ExactPower> power = ExactPowerOf(c.reading);
    if (*c.value == '\0') {
        EXPECT_FALSE(power.has_value());
        return;
    }
    ASSERT_TRUE(power.has_value());
    EXPECT_EQ(FormatExact(power->value), c.value);
    EXPECT_EQ(power->kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ExactPowerTest,
    testing::Values(
        PowerCase{"Steady", Reading(12000, '+', 200, '+'), "0.02400000", PowerKind::kWatts},
        PowerCase{"BackFlow", Reading(12000, '+', 200, '-'), "-0.02400000", PowerKind::kWatts},
        PowerCase{"BothNegative", Reading(5000, '-', 12345, '-'), "0.61725000", PowerKind::kWatts},
        PowerCase{"AlternatingCurrent", Reading(12000, '-', 200, '~'), "0.02400000",
                  PowerKind::kVoltAmperes},
        PowerCase{"AlternatingVoltage", Reading(230000, '~', 1234, '+'), "2.83820000",
                  PowerKind::kVoltAmperes},
        PowerCase{"NoCurrentValue", Reading(12000, '+', 200, '+', 'X'), "", PowerKind::kWatts}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PowerSummaryTest, KeepsWattsAndVoltAmperesApartAndAddsNothingAcrossAGap) {
    CPowerSummary summary;  // a step longer than a status period is a gap
    // 1 A at 10 V steady for two 200 ms steps, then a hole of 2 s, then 0.5 A alternating.
    summary.Add(0, Reading(10000, '+', 10000, '+', 'D'));  // 'D' low: 1 mA steps
    summary.Add(200, Reading(10000, '+', 10000, '+', 'D'));
    summary.Add(400, Reading(12000, '+', 10000, '+', 'D'));
    summary.Add(2400, Reading(10000, '~', 5000, '~', 'D'));
    summary.Add(2600, Reading(10000, '~', 5000, '~', 'D'));
    const EnergyTotals& totals = summary.Totals();
    // 1 A for 400 ms, 0.5 A for 200 ms: 500 A ms; 10 W for 400 ms; 5 VA for 200 ms.
    EXPECT_EQ(totals.runMs, 600);
    EXPECT_NEAR(totals.chargeAh, 500.0 / 3.6e6, 1e-15);
    EXPECT_NEAR(totals.energyWh, 4000.0 / 3.6e6, 1e-15);
    EXPECT_NEAR(totals.energyVAh, 1000.0 / 3.6e6, 1e-15);
    const CValueStats& watts = summary.Of(PowerKind::kWatts);
    EXPECT_EQ(watts.Count(), 3);
    EXPECT_EQ(FormatExact(*watts.Min()), "10.0000000");
    EXPECT_EQ(FormatExact(*watts.Max()), "12.0000000");
    EXPECT_EQ(FormatExact(*watts.Mean()), "10.6666666");
    EXPECT_EQ(summary.Of(PowerKind::kVoltAmperes).Count(), 2);

    summary.Reset();
    summary.Add(2800, Reading(10000, '~', 5000, '~', 'D'));
    EXPECT_EQ(summary.Totals(), EnergyTotals{.readings = 1});
    EXPECT_EQ(summary.Of(PowerKind::kWatts).Count(), 0);
}

TEST(EnergyCsvTest, RowsCarryPowerInTheColumnOfItsKindAndTheTotalsSoFar) {
    std::string table = "t";
    CEnergyCsvColumns::AppendHeader(table);
    EXPECT_EQ(table, "t,power_W,power_VA,charge_Ah,energy_Wh,energy_VAh");
    CEnergyCsvColumns columns;
    std::vector<std::string> rows;
    const struct {
        std::int64_t ms;
        MeterReading reading;
    } steps[] = {{0, Reading(10000, '+', 10000, '-', 'D')},
                 {360, Reading(10000, '~', 10000, '+', 'D')},
                 {720, Reading(10000, '+', 10000, '+', 'X')}};
    for (const auto& step : steps) {
        std::string row;
        columns.AppendFields(row, step.ms, step.reading);
        rows.push_back(row);
    }
    // -1 A at 10 V for 0.1 mh, then 1 A alternating for 0.1 mh.
    EXPECT_EQ(rows[0], ",-10.0000000,,0,0,0");
    EXPECT_EQ(rows[1], ",,10.0000000,-0.0001,-0.001,0");
    EXPECT_EQ(rows[2], ",,,0,-0.001,0.001");
}

}  // namespace
