// SPDX-License-Identifier: MIT
#pragma once
// The alarms of a meter that another program watches (the logger, or the window of another run),
// as its store keeps them: the times they stood and the limits they rose at. The window cannot
// acknowledge them; whoever watches the meter does.

#include <vector>

#include "sinks/clock.h"
#include "trend/store_traces.h"
#include "trend/trend_alarms.h"

class CLoggedAlarms final : public ITrendAlarms {
  public:
    // `store`, read as the meter it is set to, and `clock` outlive this; the clock places the
    // store's times on the monotonic clock the chart draws by.
    CLoggedAlarms(CStoreTraces& store, const IClock& clock) : store_(store), clock_(clock) {}

    // Each channel and side's limit as its last alarm event gave it.
    std::vector<LimitSetting> Limits() const override;
    std::vector<TrendAlarmPeriod> Periods(std::int64_t fromMs, std::int64_t toMs) const override;
    bool AnyUnacknowledged() const override { return false; }
    void AcknowledgeAll() override {}

  private:
    CStoreTraces& store_;
    const IClock& clock_;
};
