// SPDX-License-Identifier: MIT
#pragma once
// What the trend window shows of the limits and their alarms, and the one thing it does to them:
// acknowledge those that stand. The front-end that watches the limits hands the window one of
// these; CWatchedAlarms is the one over a CLimitWatch, CStoredAlarms (where there is a history
// store) adds what the store holds from before.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "alarms/limit.h"
#include "alarms/limit_watch.h"
#include "sinks/clock.h"

// The time an alarm stood, on the monotonic clock the chart places readings by.
struct TrendAlarmPeriod {
    AlarmChannel channel = AlarmChannel::kVoltage;
    std::int64_t beginMs = 0;
    std::optional<std::int64_t> endMs;  // none while it is active
};

class ITrendAlarms {
  public:
    virtual ~ITrendAlarms() = default;
    // The limits as set, for their lines on the chart.
    virtual std::vector<LimitSetting> Limits() const = 0;
    // The periods that reach into `fromMs` to `toMs`, oldest first.
    virtual std::vector<TrendAlarmPeriod> Periods(std::int64_t fromMs, std::int64_t toMs) const = 0;
    // Whether an alarm stands that Acknowledge would take back.
    virtual bool AnyUnacknowledged() const = 0;
    virtual void AcknowledgeAll() = 0;
};

// The limits of a watch, and the periods of its alarms since this was made; an alarm that stood
// then (one restored from before a restart) is shown from then. It listens to the watch, on the
// session's thread, as the window reads it.
class CWatchedAlarms final : public ITrendAlarms, public IAlarmListener {
  public:
    using WatchSource = std::function<CLimitWatch&()>;

    // `watch` outlives this; this adds itself as a listener.
    explicit CWatchedAlarms(CLimitWatch& watch, const IClock& clock = SystemClock());
    // The watch `current` gives at each call, whose owner may put another in its place (new
    // limits: then LimitsReplaced) and tells this of its alarms itself.
    CWatchedAlarms(WatchSource current, const IClock& clock);

    void OnAlarm(const AlarmNotice& notice) override;
    // The watch is another one, with no alarm standing: what stood ends now.
    void LimitsReplaced();

    std::vector<LimitSetting> Limits() const override;
    std::vector<TrendAlarmPeriod> Periods(std::int64_t fromMs, std::int64_t toMs) const override;
    bool AnyUnacknowledged() const override;
    void AcknowledgeAll() override { watch_().AcknowledgeAll(); }

  private:
    using LimitKey = std::pair<AlarmChannel, LimitSide>;

    WatchSource watch_;
    const IClock& clock_;
    // Each limit's open period.
    std::map<LimitKey, std::size_t> open_;
    std::vector<TrendAlarmPeriod> periods_;
};
