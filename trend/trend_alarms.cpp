// SPDX-License-Identifier: MIT
#include "trend/trend_alarms.h"

#include <algorithm>

CWatchedAlarms::CWatchedAlarms(CLimitWatch& watch) : watch_(watch), open_(watch.Alarms().size()) {
    watch_.AddListener(*this);
}

void CWatchedAlarms::OnAlarm(const AlarmNotice& notice) {
    const auto& alarms = watch_.Alarms();
    const auto alarm = std::find_if(alarms.begin(), alarms.end(), [&](const CLimitAlarm& a) {
        return &a.Spec() == notice.limit;
    });
    if (alarm == alarms.end()) {
        return;
    }
    std::optional<std::size_t>& open = open_[static_cast<std::size_t>(alarm - alarms.begin())];
    const std::int64_t at = MonotonicMs(notice.stamp);
    if (notice.event.kind == AlarmEventKind::kRise && !open) {
        open = periods_.size();
        periods_.push_back({notice.limit->channel, at, std::nullopt});
    } else if (notice.event.kind == AlarmEventKind::kClear && open) {
        periods_[*open].endMs = at;
        open.reset();
    }
}

std::vector<LimitSpec> CWatchedAlarms::Limits() const {
    std::vector<LimitSpec> limits;
    for (const CLimitAlarm& alarm : watch_.Alarms()) {
        limits.push_back(alarm.Spec());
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
    const auto& alarms = watch_.Alarms();
    return std::any_of(alarms.begin(), alarms.end(),
                       [](const CLimitAlarm& alarm) { return alarm.Unacknowledged(); });
}
