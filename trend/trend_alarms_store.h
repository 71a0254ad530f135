// SPDX-License-Identifier: MIT
#pragma once
// The alarms a browsed range shows: those the window saw itself, and before it was there those
// the history store holds for its meter (written by an earlier run, or by the logger).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/history_types.h"
#include "trend/trend_alarms.h"

// The periods that `events` (one meter's, on the store's timeline, in time order) tell; one still
// standing at the last of them ends at `untilMs`.
std::vector<TrendAlarmPeriod> AlarmPeriodsOf(std::span<const StoredAlarm> events,
                                             std::int64_t untilMs);

class CStoredAlarms final : public ITrendAlarms {
  public:
    using MeterSource = std::function<MeterIdentity()>;

    // `live` (which outlives this) has every alarm from `sinceMs` on, a store time; `meter` names
    // the meter whose events to read; `clock` places store times on the chart's monotonic clock
    // as the trend model does, by the clocks' difference now.
    CStoredAlarms(ITrendAlarms& live, const IClock& clock, MeterSource meter, std::int64_t sinceMs);

    // The store to read from now on (read only); empty for none.
    void UseStore(const std::string& path);

    std::vector<LimitSetting> Limits() const override { return live_.Limits(); }
    std::vector<TrendAlarmPeriod> Periods(std::int64_t fromMs, std::int64_t toMs) const override;
    bool AnyUnacknowledged() const override { return live_.AnyUnacknowledged(); }
    void AcknowledgeAll() override { live_.AcknowledgeAll(); }

  private:
    ITrendAlarms& live_;
    const IClock& clock_;
    MeterSource meter_;
    std::int64_t sinceMs_;
    std::string path_;
    mutable CHistoryStore store_;  // opened at the first read, again after one that failed
};
