// SPDX-License-Identifier: MIT
#pragma once
// Charge and energy added up from a run of readings. Each reading holds until the next one, over
// the monotonic time between them, so a wall clock set back or forward changes nothing. Nothing
// is added across a gap (no frame for a status period, the port not ready, the program not
// running): the interval that ends at the first reading after it is left out, as is any interval
// longer than the longest step a meter sending normally takes.

#include <chrono>
#include <cstdint>
#include <optional>

#include "energy/power.h"

struct EnergyTotals {
    double chargeAh = 0;     // from the current's signed value where steady, its RMS where not
    double energyWh = 0;     // from real power
    double energyVAh = 0;    // from apparent power, kept apart
    std::int64_t runMs = 0;  // the time the totals cover
    std::int64_t readings = 0;

    bool operator==(const EnergyTotals&) const = default;
};

class CEnergyIntegrator {
  public:
    // Two status periods: a meter at its pace sends five readings in one.
    static constexpr std::chrono::milliseconds kLongestStep{2400};

    explicit CEnergyIntegrator(std::chrono::milliseconds longestStep = kLongestStep)
        : longestStepMs_(longestStep.count()) {}

    // One reading at `monotonicMs`; `amperes` as in ChannelValue, none when the current has no
    // value (the reading then holds nothing and ends the run).
    void Add(std::int64_t monotonicMs, std::optional<double> amperes,
             std::optional<PowerSample> power);
    // The next reading starts a new run.
    void Gap() { last_.reset(); }
    // Totals back to zero, as the user asks; the run goes on from the next reading.
    void Reset();
    // Totals kept from before, added to from now on (after a restart).
    void Restore(const EnergyTotals& totals) { totals_ = totals; }

    const EnergyTotals& Totals() const { return totals_; }

  private:
    struct Held {
        std::int64_t monotonicMs;
        double amperes;
        PowerSample power;
    };

    std::int64_t longestStepMs_;
    std::optional<Held> last_;
    EnergyTotals totals_;
};
