// SPDX-License-Identifier: MIT
#pragma once
// The power of a run of readings as the tables and summaries show it: each reading's power exact
// to every digit its two numbers carry, count, min, max and mean of the real and the apparent
// power apart, and the charge and energy the run adds up to.

#include <chrono>
#include <cstdint>
#include <optional>

#include "energy/energy_integrator.h"
#include "energy/power.h"
#include "meter/reading.h"
#include "meter/reading_si.h"
#include "meter/value_stats.h"

// A status period without a frame is a gap, in the readings' times as in the chart.
inline constexpr std::chrono::milliseconds kLongestReadingStep{1200};

struct ExactPower {
    ExactValue value;  // watts, signed; volt-amperes, never negative
    PowerKind kind = PowerKind::kWatts;
};

// None without a current value.
std::optional<ExactPower> ExactPowerOf(const MeterReading& reading);

class CPowerSummary {
  public:
    // Readings further apart than `longestStep` add nothing between them.
    explicit CPowerSummary(std::chrono::milliseconds longestStep = kLongestReadingStep)
        : integrator_(longestStep) {}

    // One reading at `monotonicMs`.
    void Add(std::int64_t monotonicMs, const MeterReading& reading);
    void Gap() { integrator_.Gap(); }
    void Reset();

    const CValueStats& Of(PowerKind kind) const {
        return kind == PowerKind::kWatts ? watts_ : voltAmperes_;
    }
    const EnergyTotals& Totals() const { return integrator_.Totals(); }

  private:
    CValueStats watts_;
    CValueStats voltAmperes_;
    CEnergyIntegrator integrator_;
};
