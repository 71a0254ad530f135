// SPDX-License-Identifier: MIT
#include "energy/power.h"

#include <cmath>

PowerSample PowerOf(const ChannelValue& volts, const ChannelValue& amperes) {
    if (volts.alternating || amperes.alternating) {
        return {std::fabs(volts.value) * std::fabs(amperes.value), PowerKind::kVoltAmperes};
    }
    return {volts.value * amperes.value, PowerKind::kWatts};
}

const char* PowerUnit(PowerKind kind) {
    return kind == PowerKind::kWatts ? "W" : "VA";
}

const char* EnergyUnit(PowerKind kind) {
    return kind == PowerKind::kWatts ? "Wh" : "VAh";
}
