// SPDX-License-Identifier: MIT
// A day at the meter's pace, stamped as an import stamps a capture (1920 bytes a second), against
// the exact sums in whole units: the totals may not drift from them over 421 000 readings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "energy/energy_sink.h"

namespace {

TEST(EnergyDay, ADaysTotalsEqualTheExactSumsToOnePartInAMillion) {
    constexpr std::int64_t kFrameBytes = 394;  // the sync byte and the frame
    constexpr std::int64_t kBytesPerSecond = 1920;
    constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
    const MeterIdentity meter{"import", "capture.bin"};
    CEnergySink energy;
    // In the readings' own steps: millivolts, milliamperes (range C, high input) and milliseconds.
    std::int64_t exactCharge = 0;  // mA x ms
    std::int64_t exactEnergy = 0;  // mV x mA x ms
    std::int64_t lastMs = -1, lastCurrent = 0, lastMillivolts = 0, runMs = 0;
    for (std::int64_t frame = 0;; ++frame) {
        const std::int64_t ms = frame * kFrameBytes * 1000 / kBytesPerSecond;
        if (ms > kDayMs) {
            break;
        }
        // A battery falling from 4.2 V to 3.0 V under a load that wavers.
        const auto millivolts = static_cast<std::int32_t>(4200 - ms * 1200 / kDayMs);
        const auto current = static_cast<std::int32_t>(50 + frame % 7);
        if (lastMs >= 0) {
            exactCharge += lastCurrent * (ms - lastMs);
            exactEnergy += lastMillivolts * lastCurrent * (ms - lastMs);
            runMs += ms - lastMs;
        }
        lastMs = ms;
        lastCurrent = current;
        lastMillivolts = millivolts;

        StampedReading reading;
        reading.stamp = {std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)),
                         std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms))};
        reading.meter = &meter;
        reading.reading.voltageLetter = 'C';
        reading.reading.voltage = millivolts;
        reading.reading.voltageMark = '+';
        reading.reading.currentLetter = 'C';
        reading.reading.highCurrent = true;
        reading.reading.current = current;
        reading.reading.currentMark = '+';
        reading.reading.currentKnown = true;
        energy.OnReading(reading);
    }
    constexpr double kMsPerHour = 3600.0 * 1000.0;
    const double chargeAh = static_cast<double>(exactCharge) * 0.001 / kMsPerHour;
    const double energyWh = static_cast<double>(exactEnergy) * 1e-6 / kMsPerHour;
    const EnergyTotals& totals = energy.Totals();
    EXPECT_EQ(totals.runMs, runMs);
    EXPECT_LT(std::fabs(totals.chargeAh - chargeAh) / chargeAh, 1e-6)
        << totals.chargeAh << " Ah against " << chargeAh;
    EXPECT_LT(std::fabs(totals.energyWh - energyWh) / energyWh, 1e-6)
        << totals.energyWh << " Wh against " << energyWh;
    EXPECT_EQ(totals.energyVAh, 0);
    std::printf("a day: %.9f Ah, off the exact sum by %.1e; %.9f Wh, off by %.1e\n",
                totals.chargeAh, std::fabs(totals.chargeAh - chargeAh) / chargeAh, totals.energyWh,
                std::fabs(totals.energyWh - energyWh) / energyWh);
}

}  // namespace
