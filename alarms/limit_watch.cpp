// SPDX-License-Identifier: MIT
#include "alarms/limit_watch.h"

#include <algorithm>

#include "energy/reading_channels.h"

namespace {

struct ChannelReading {
    std::optional<double> value;
    const char* unit;
};

ChannelReading ValueOn(AlarmChannel channel, const ReadingChannels& channels) {
    switch (channel) {
        case AlarmChannel::kVoltage:
            return {channels.volts.value, "V"};
        case AlarmChannel::kCurrent:
            return {
                channels.amperes ? std::optional<double>(channels.amperes->value) : std::nullopt,
                "A"};
        case AlarmChannel::kPower:
            if (!channels.power) {
                return {std::nullopt, "W"};
            }
            return {channels.power->value, PowerUnit(channels.power->kind)};
    }
    return {std::nullopt, ""};
}

}  // namespace

CLimitWatch::CLimitWatch(const std::vector<LimitSetting>& limits, const IClock& clock)
    : clock_(clock) {
    for (const LimitSetting& limit : limits) {
        alarms_.emplace_back(limit);
    }
}

void CLimitWatch::OnReading(const StampedReading& reading) {
    if (reading.meter != nullptr) {
        meter_ = *reading.meter;
    }
    const ReadingChannels channels = ChannelsOf(reading.reading);
    for (CLimitAlarm& alarm : alarms_) {
        const ChannelReading value = ValueOn(alarm.Setting().channel, channels);
        if (const std::optional<AlarmEvent> event = alarm.Feed(value.value)) {
            Tell({reading.stamp, &meter_, &alarm.Setting(), *event, value.unit});
        }
    }
}

void CLimitWatch::OnStateChange(const StateChange& change) {
    if (change.event == SessionEvent::kMeterQuiet || change.event == SessionEvent::kPortNotReady) {
        for (CLimitAlarm& alarm : alarms_) {
            alarm.Gap();
        }
    }
}

void CLimitWatch::AcknowledgeAll() {
    const Stamp now = clock_.Now();
    for (CLimitAlarm& alarm : alarms_) {
        if (const std::optional<AlarmEvent> event = alarm.Acknowledge()) {
            Tell({now, &meter_, &alarm.Setting(), *event, ChannelUnit(alarm.Setting().channel)});
        }
    }
}

bool CLimitWatch::AnyStands() const {
    return std::any_of(alarms_.begin(), alarms_.end(),
                       [](const CLimitAlarm& alarm) { return alarm.Stands(); });
}

void CLimitWatch::Tell(const AlarmNotice& notice) {
    for (IAlarmListener* listener : listeners_) {
        listener->OnAlarm(notice);
    }
}
