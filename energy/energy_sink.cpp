// SPDX-License-Identifier: MIT
#include "energy/energy_sink.h"

void CEnergySink::OnReading(const StampedReading& reading) {
    latest_ = ChannelsOf(reading.reading);
    std::optional<double> amperes;
    if (latest_->amperes) {
        amperes = latest_->amperes->value;
    }
    integrator_.Add(MonotonicMs(reading.stamp), amperes, latest_->power);
}

void CEnergySink::OnStateChange(const StateChange& change) {
    if (change.event == SessionEvent::kMeterQuiet || change.event == SessionEvent::kPortNotReady) {
        integrator_.Gap();
    }
}
