// SPDX-License-Identifier: MIT
#include "energy/power_summary.h"

#include <cstdlib>

#include "energy/reading_channels.h"

std::optional<ExactPower> ExactPowerOf(const MeterReading& reading) {
    const SiReading si = ToSiUnits(reading);
    if (!si.amperes) {
        return std::nullopt;
    }
    // The kind as PowerOf has it; the value a product of the two exact counts, so no digit is
    // rounded away.
    const PowerKind kind = PowerOf({si.volts.ToDouble(), si.voltageMark == '~'},
                                   {si.amperes->ToDouble(), si.currentMark == '~'})
                               .kind;
    std::int64_t count = si.volts.count * si.amperes->count;
    if (kind == PowerKind::kVoltAmperes) {
        count = std::llabs(count);
    }
    return ExactPower{{count, si.volts.exponent + si.amperes->exponent}, kind};
}

void CPowerSummary::Add(std::int64_t monotonicMs, const MeterReading& reading) {
    const ReadingChannels channels = ChannelsOf(reading);
    std::optional<double> amperes;
    if (channels.amperes) {
        amperes = channels.amperes->value;
    }
    integrator_.Add(monotonicMs, amperes, channels.power);
    if (const std::optional<ExactPower> power = ExactPowerOf(reading)) {
        (power->kind == PowerKind::kWatts ? watts_ : voltAmperes_).Add(power->value);
    }
}

void CPowerSummary::Reset() {
    watts_.Reset();
    voltAmperes_.Reset();
    integrator_.Reset();
    integrator_.Gap();
}
