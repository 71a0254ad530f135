// SPDX-License-Identifier: MIT
#pragma once
// What a reading's two numbers give together. Where both are steady their signs are known, so the
// product is a real power in watts, negative when energy flows back. Where either alternates only
// their RMS values are known, and their product is an apparent power in volt-amperes: never
// called watts, and never added to watts.

enum class PowerKind {
    kWatts,
    kVoltAmperes,
};

struct PowerSample {
    double value = 0;
    PowerKind kind = PowerKind::kWatts;
};

struct ChannelValue {
    double value = 0;  // signed for a steady reading, the RMS value for an alternating one
    bool alternating = false;
};

PowerSample PowerOf(const ChannelValue& volts, const ChannelValue& amperes);

// "W" or "VA"; "Wh" or "VAh".
const char* PowerUnit(PowerKind kind);
const char* EnergyUnit(PowerKind kind);
