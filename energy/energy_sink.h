// SPDX-License-Identifier: MIT
#pragma once
// One meter's power, charge and energy, kept up to date from the readings the session hands on.
// A status tick without a frame and a port that is not ready are gaps: nothing is added across
// them.

#include <optional>

#include "energy/energy_integrator.h"
#include "energy/reading_channels.h"
#include "sinks/reading_sink.h"

class CEnergySink final : public IReadingSink {
  public:
    void OnReading(const StampedReading& reading) override;
    void OnStateChange(const StateChange& change) override;

    const EnergyTotals& Totals() const { return integrator_.Totals(); }
    // The last reading's channels; none before the first.
    const std::optional<ReadingChannels>& Latest() const { return latest_; }
    void Reset() { integrator_.Reset(); }
    void Restore(const EnergyTotals& totals) { integrator_.Restore(totals); }

  private:
    CEnergyIntegrator integrator_;
    std::optional<ReadingChannels> latest_;
};
