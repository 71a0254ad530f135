// SPDX-License-Identifier: MIT
#include "energy/energy_integrator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr double kMsPerHour = 3600.0 * 1000.0;

// One step of a run: a reading, or a gap the session reported.
struct Step {
    std::int64_t ms = 0;
    std::optional<double> amperes;
    std::optional<PowerSample> power;
    bool gap = false;
};

Step Watts(std::int64_t ms, double amperes, double watts) {
    return {ms, amperes, PowerSample{watts, PowerKind::kWatts}};
}
Step VoltAmperes(std::int64_t ms, double amperes, double va) {
    return {ms, amperes, PowerSample{va, PowerKind::kVoltAmperes}};
}
Step NoCurrent(std::int64_t ms) {
    return {ms, std::nullopt, std::nullopt};
}
Step Gap() {
    return {0, std::nullopt, std::nullopt, true};
}

// Totals worked out by hand, in ampere-, watt- and volt-ampere-milliseconds.
struct IntegratorCase {
    const char* name;
    std::vector<Step> steps;
    std::int64_t runMs;
    double ampereMs;
    double wattMs;
    double voltAmpereMs;
};

class IntegratorTest : public testing::TestWithParam<IntegratorCase> {};

TEST_P(IntegratorTest, AddsEachReadingUntilTheNextOneAndNothingAcrossAGap) {
    const IntegratorCase& c = GetParam();
    CEnergyIntegrator integrator;
    for (const Step& step : c.steps) {
        if (step.gap) {
            integrator.Gap();
        } else {
            integrator.Add(step.ms, step.amperes, step.power);
        }
    }
    const EnergyTotals& totals = integrator.Totals();
    EXPECT_EQ(totals.runMs, c.runMs);
    EXPECT_NEAR(totals.chargeAh, c.ampereMs / kMsPerHour, 1e-15);
    EXPECT_NEAR(totals.energyWh, c.wattMs / kMsPerHour, 1e-15);
    EXPECT_NEAR(totals.energyVAh, c.voltAmpereMs / kMsPerHour, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, IntegratorTest,
    testing::Values(
        IntegratorCase{
            "steady", {Watts(0, 1, 5), Watts(200, 1, 5), Watts(400, 2, 10)}, 400, 400, 2000, 0},
        IntegratorCase{"one_reading_holds_nothing", {Watts(0, 1, 5)}, 0, 0, 0, 0},
        IntegratorCase{
            "gap_leaves_its_interval_out",
            {Watts(0, 1, 5), Watts(200, 1, 5), Gap(), Watts(1400, 3, 6), Watts(1600, 3, 6)},
            400,
            800,
            2200,
            0},
        IntegratorCase{
            "step_longer_than_a_meter_takes", {Watts(0, 1, 5), Watts(2401, 1, 5)}, 0, 0, 0, 0},
        IntegratorCase{
            "longest_step_still_counts", {Watts(0, 1, 5), Watts(2400, 1, 5)}, 2400, 2400, 12000, 0},
        IntegratorCase{"energy_flowing_back_subtracts",
                       {Watts(0, 1, 2), Watts(1000, -1, -2), Watts(2000, 1, 2), Watts(2500, 1, 2)},
                       2500,
                       500,
                       1000,
                       0},
        IntegratorCase{"apparent_power_kept_apart",
                       {Watts(0, 1, 3), VoltAmperes(1000, 2, 4), Watts(2000, 1, 3)},
                       2000,
                       3000,
                       3000,
                       4000},
        IntegratorCase{"reading_without_current_ends_the_run",
                       {Watts(0, 1, 1), NoCurrent(1000), Watts(2000, 1, 1), Watts(3000, 1, 1)},
                       2000,
                       2000,
                       2000,
                       0},
        IntegratorCase{"time_that_does_not_advance",
                       {Watts(1000, 1, 1), Watts(1000, 1, 1), Watts(900, 1, 1), Watts(1100, 1, 1)},
                       200,
                       200,
                       200,
                       0}),
    [](const testing::TestParamInfo<IntegratorCase>& info) {
        return std::string(info.param.name);
    });

TEST(EnergyIntegrator, ResetStartsTheTotalsAgainWithoutEndingTheRun) {
    CEnergyIntegrator integrator;
    integrator.Add(0, 1.0, PowerSample{4.0, PowerKind::kWatts});
    integrator.Add(1000, 1.0, PowerSample{4.0, PowerKind::kWatts});
    integrator.Reset();
    EXPECT_EQ(integrator.Totals(), EnergyTotals{});
    integrator.Add(1500, 1.0, PowerSample{4.0, PowerKind::kWatts});
    EXPECT_EQ(integrator.Totals().runMs, 500);
    EXPECT_NEAR(integrator.Totals().energyWh, 4.0 * 500 / kMsPerHour, 1e-15);
}

TEST(EnergyIntegrator, RestoredTotalsAreAddedTo) {
    CEnergyIntegrator integrator;
    EnergyTotals kept;
    kept.energyWh = 1.5;
    kept.runMs = 60000;
    integrator.Restore(kept);
    integrator.Add(0, 1.0, PowerSample{3.6, PowerKind::kWatts});
    integrator.Add(1000, 1.0, PowerSample{3.6, PowerKind::kWatts});
    EXPECT_NEAR(integrator.Totals().energyWh, 1.501, 1e-12);
    EXPECT_EQ(integrator.Totals().runMs, 61000);
}

// A day at the meter's pace with a power that changes at every reading, against the same sum made
// in integers: the rounding of a day's additions stays far below a part in a million.
TEST(EnergyIntegrator, ADayOfReadingsAddsUpToTheExactSum) {
    CEnergyIntegrator integrator;
    std::int64_t exactMilliwattMs = 0;
    std::int64_t ms = 0;
    std::int64_t previousMilliwatts = 0;
    constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
    for (std::int64_t i = 0; ms < kDayMs; ++i) {
        const std::int64_t milliwatts = 500 + (i * 7919) % 20000;  // 0.5 W to 20.5 W
        if (i > 0) {
            exactMilliwattMs += previousMilliwatts * 205;
        }
        integrator.Add(ms, 1.0,
                       PowerSample{static_cast<double>(milliwatts) / 1000, PowerKind::kWatts});
        previousMilliwatts = milliwatts;
        ms += 205;
    }
    const double exactWh = static_cast<double>(exactMilliwattMs) / 1000 / kMsPerHour;
    EXPECT_NEAR(integrator.Totals().energyWh / exactWh, 1.0, 1e-9);
}

}  // namespace
