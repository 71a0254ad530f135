// SPDX-License-Identifier: MIT
#include "energy/energy_integrator.h"

namespace {

constexpr double kMsPerHour = 3600.0 * 1000.0;

}  // namespace

void CEnergyIntegrator::Add(std::int64_t monotonicMs, std::optional<double> amperes,
                            std::optional<PowerSample> power) {
    ++totals_.readings;
    if (last_) {
        const std::int64_t stepMs = monotonicMs - last_->monotonicMs;
        if (stepMs > 0 && stepMs <= longestStepMs_) {
            const double hours = static_cast<double>(stepMs) / kMsPerHour;
            totals_.chargeAh += last_->amperes * hours;
            double& energy =
                last_->power.kind == PowerKind::kWatts ? totals_.energyWh : totals_.energyVAh;
            energy += last_->power.value * hours;
            totals_.runMs += stepMs;
        }
    }
    if (amperes && power) {
        last_ = Held{monotonicMs, *amperes, *power};
    } else {
        last_.reset();
    }
}

void CEnergyIntegrator::Reset() {
    totals_ = EnergyTotals{};
}
