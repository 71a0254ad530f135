// SPDX-License-Identifier: MIT
#include "trend/trend_alarms_store.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace {

std::optional<AlarmChannel> ChannelNamed(const std::string& name) {
    for (const AlarmChannel channel :
         {AlarmChannel::kVoltage, AlarmChannel::kCurrent, AlarmChannel::kPower}) {
        if (name == ChannelName(channel)) {
            return channel;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<TrendAlarmPeriod> AlarmPeriodsOf(std::span<const StoredAlarm> events,
                                             std::int64_t untilMs) {
    std::vector<TrendAlarmPeriod> periods;
    std::map<std::pair<std::string, std::string>, std::size_t> open;
    for (const StoredAlarm& event : events) {
        const std::optional<AlarmChannel> channel = ChannelNamed(event.alarm.channel);
        if (!channel) {
            continue;
        }
        const auto key = std::make_pair(event.alarm.channel, event.alarm.side);
        const auto found = open.find(key);
        if (event.alarm.kind == "rise" && found == open.end()) {
            open[key] = periods.size();
            periods.push_back({*channel, event.timeMs, std::nullopt});
        } else if (event.alarm.kind == "clear" && found != open.end()) {
            periods[found->second].endMs = event.timeMs;
            open.erase(found);
        }
    }
    for (const auto& [key, index] : open) {
        periods[index].endMs = untilMs;
    }
    return periods;
}

CStoredAlarms::CStoredAlarms(ITrendAlarms& live, const IClock& clock, MeterSource meter,
                             std::int64_t sinceMs)
    : live_(live), clock_(clock), meter_(std::move(meter)), sinceMs_(sinceMs) {}

void CStoredAlarms::UseStore(const std::string& path) {
    if (path != path_) {
        store_.Close();
        path_ = path;
    }
}

std::vector<TrendAlarmPeriod> CStoredAlarms::Periods(std::int64_t fromMs, std::int64_t toMs) const {
    std::vector<TrendAlarmPeriod> periods;
    // Store times onto the chart's clock, and back.
    const Stamp now = clock_.Now();
    const std::int64_t toChart = MonotonicMs(now) - WallMs(now);
    if (!path_.empty() && fromMs - toChart < sinceMs_ &&
        (store_.IsOpen() || store_.Open(path_, CHistoryStore::Mode::kRead).ok())) {
        const MeterIdentity meter = meter_();
        for (const StoredMeter& stored : store_.Meters()) {
            if (stored.name != meter.name || stored.device != meter.device) {
                continue;
            }
            // Every event before the window's own: a period in view may have begun long before
            // the range, and alarms are few.
            const std::vector<StoredAlarm> events = store_.ReadAlarms(
                stored.id, std::numeric_limits<std::int64_t>::min(), sinceMs_ - 1);
            for (TrendAlarmPeriod period : AlarmPeriodsOf(events, sinceMs_)) {
                period.beginMs += toChart;
                period.endMs = *period.endMs + toChart;
                if (period.beginMs <= toMs && *period.endMs >= fromMs) {
                    periods.push_back(period);
                }
            }
        }
    }
    for (const TrendAlarmPeriod& period : live_.Periods(fromMs, toMs)) {
        periods.push_back(period);
    }
    std::stable_sort(
        periods.begin(), periods.end(),
        [](const TrendAlarmPeriod& a, const TrendAlarmPeriod& b) { return a.beginMs < b.beginMs; });
    return periods;
}
