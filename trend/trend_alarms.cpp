// SPDX-License-Identifier: MIT
#include "trend/trend_alarms.h"

#include <algorithm>

CWatchedAlarms::CWatchedAlarms(CLimitWatch& watch, const IClock& clock)
    : CWatchedAlarms([&watch]() -> CLimitWatch& { return watch; }, clock) {
    watch.AddListener(*this);
}

CWatchedAlarms::CWatchedAlarms(WatchSource current, const IClock& clock)
    : watch_(std::move(current)), clock_(clock) {
    const std::int64_t now = MonotonicMs(clock_.Now());
    for (const CLimitAlarm& alarm : watch_().Alarms()) {
        if (alarm.Active()) {
            open_[{alarm.Setting().channel, alarm.Setting().side}] = periods_.size();
            periods_.push_back({alarm.Setting().channel, now, std::nullopt});
        }
    }
}

void CWatchedAlarms::OnAlarm(const AlarmNotice& notice) {
    const LimitKey key{notice.limit->channel, notice.limit->side};
    const auto open = open_.find(key);
    const std::int64_t at = MonotonicMs(notice.stamp);
    if (notice.event.kind == AlarmEventKind::kRise && open == open_.end()) {
        open_[key] = periods_.size();
        periods_.push_back({notice.limit->channel, at, std::nullopt});
    } else if (notice.event.kind == AlarmEventKind::kClear && open != open_.end()) {
        periods_[open->second].endMs = at;
        open_.erase(open);
    }
}

void CWatchedAlarms::LimitsReplaced() {
    const std::int64_t now = MonotonicMs(clock_.Now());
    for (const auto& [key, index] : open_) {
        periods_[index].endMs = now;
    }
    open_.clear();
}

std::vector<LimitSetting> CWatchedAlarms::Limits() const {
    std::vector<LimitSetting> limits;
    for (const CLimitAlarm& alarm : watch_().Alarms()) {
        limits.push_back(alarm.Setting());
    }
    return limits;
}

std::vector<TrendAlarmPeriod> CWatchedAlarms::Periods(std::int64_t fromMs,
                                                      std::int64_t toMs) const {
    std::vector<TrendAlarmPeriod> inRange;
    for (const TrendAlarmPeriod& period : periods_) {
        if (period.beginMs <= toMs && (!period.endMs || *period.endMs >= fromMs)) {
            inRange.push_back(period);
        }
    }
    return inRange;
}

bool CWatchedAlarms::AnyUnacknowledged() const {
    const auto& alarms = watch_().Alarms();
    return std::any_of(alarms.begin(), alarms.end(),
                       [](const CLimitAlarm& alarm) { return alarm.Unacknowledged(); });
}
