// SPDX-License-Identifier: MIT
#include "trend/logged_alarms.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "alarms/alarm_facts.h"

namespace {

constexpr AlarmChannel kChannels[] = {AlarmChannel::kVoltage, AlarmChannel::kCurrent,
                                      AlarmChannel::kPower};
constexpr LimitSide kSides[] = {LimitSide::kLow, LimitSide::kHigh};

// The limit an event is of; none for a channel or side this program does not know.
std::optional<LimitSetting> LimitOf(const HistoryAlarm& alarm) {
    for (const AlarmChannel channel : kChannels) {
        for (const LimitSide side : kSides) {
            if (alarm.channel == ChannelName(channel) && alarm.side == SideName(side)) {
                LimitSetting setting;
                setting.channel = channel;
                setting.side = side;
                setting.threshold = alarm.limit;
                return setting;
            }
        }
    }
    return std::nullopt;
}

// A limit's place in a table of every channel and side.
std::size_t PlaceOf(const LimitSetting& setting) {
    return static_cast<std::size_t>(setting.channel) * std::size(kSides) +
           static_cast<std::size_t>(setting.side);
}

}  // namespace

std::vector<LimitSetting> CLoggedAlarms::Limits() const {
    std::optional<LimitSetting> last[std::size(kChannels) * std::size(kSides)];
    for (const StoredAlarm& stored : store_.Alarms(std::numeric_limits<std::int64_t>::max())) {
        if (const std::optional<LimitSetting> setting = LimitOf(stored.alarm);
            setting && stored.alarm.kind != EventName(AlarmEventKind::kAcknowledge)) {
            last[PlaceOf(*setting)] = setting;
        }
    }
    std::vector<LimitSetting> limits;
    for (const std::optional<LimitSetting>& setting : last) {
        if (setting) {
            limits.push_back(*setting);
        }
    }
    return limits;
}

std::vector<TrendAlarmPeriod> CLoggedAlarms::Periods(std::int64_t fromMs, std::int64_t toMs) const {
    // The store's timeline moved onto the monotonic clock as of now.
    const Stamp now = clock_.Now();
    const std::int64_t toMonotonic = MonotonicMs(now) - WallMs(now);
    std::vector<TrendAlarmPeriod> periods;
    std::optional<std::size_t> open[std::size(kChannels) * std::size(kSides)];
    for (const StoredAlarm& stored : store_.Alarms(toMs - toMonotonic)) {
        const std::optional<LimitSetting> setting = LimitOf(stored.alarm);
        if (!setting) {
            continue;
        }
        std::optional<std::size_t>& standing = open[PlaceOf(*setting)];
        const std::int64_t at = stored.timeMs + toMonotonic;
        if (stored.alarm.kind == EventName(AlarmEventKind::kRise) && !standing) {
            standing = periods.size();
            periods.push_back({setting->channel, at, std::nullopt});
        } else if (stored.alarm.kind == EventName(AlarmEventKind::kClear) && standing) {
            periods[*standing].endMs = at;
            standing.reset();
        }
    }
    std::erase_if(periods, [&](const TrendAlarmPeriod& period) {
        return period.endMs && *period.endMs < fromMs;
    });
    return periods;
}
