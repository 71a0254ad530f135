// SPDX-License-Identifier: MIT
#include "history/history_types.h"

#include <algorithm>
#include <utility>

#include "energy/reading_channels.h"
#include "history/history_row.h"

void ChannelSummary::Add(std::int64_t value) {
    Merge({1, value, value, value});
}

void ChannelSummary::Merge(const ChannelSummary& other) {
    if (other.count == 0) {
        return;
    }
    min = count == 0 ? other.min : std::min(min, other.min);
    max = count == 0 ? other.max : std::max(max, other.max);
    count += other.count;
    sum += other.sum;
}

void PowerSummary::Add(double value) {
    Merge({1, value, value, value});
}

void PowerSummary::Merge(const PowerSummary& other) {
    if (other.count == 0) {
        return;
    }
    min = count == 0 ? other.min : std::min(min, other.min);
    max = count == 0 ? other.max : std::max(max, other.max);
    count += other.count;
    sum += other.sum;
}

void TierRow::Add(const MeterReading& reading) {
    // Signed as the trend and the CSV show them: a steady negative reading is negative, an
    // alternating one its RMS value.
    const auto signedBy = [](char mark, std::int64_t count) {
        return mark == '-' ? -count : count;
    };
    if (FindVoltageRange(reading.voltageLetter) != nullptr) {
        voltage.Add(signedBy(reading.voltageMark, reading.voltage));
    }
    if (reading.currentKnown) {
        current.Add(signedBy(reading.currentMark, CurrentIn10Microamperes(reading)));
    }
    // The same power as the trend, the energy and the CSV compute from the reading.
    if (const std::optional<PowerSample> power = ChannelsOf(reading).power) {
        (power->kind == PowerKind::kWatts ? watts : voltAmperes).Add(power->value);
    }
}

const char* EventKindName(SessionEvent event) {
    static constexpr std::pair<SessionEvent, const char*> kNames[] = {
        {SessionEvent::kMeterSending, "meter_sending"},
        {SessionEvent::kMeterQuiet, "meter_quiet"},
        {SessionEvent::kPortReady, "port_ready"},
        {SessionEvent::kPortNotReady, "port_not_ready"},
        {SessionEvent::kRecordingStarted, "recording_started"},
        {SessionEvent::kRecordingStopped, "recording_stopped"},
    };
    for (const auto& [kind, name] : kNames) {
        if (kind == event) {
            return name;
        }
    }
    return "unknown";
}
