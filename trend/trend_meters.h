// SPDX-License-Identifier: MIT
#pragma once
// Which of the store's meters the trend window shows, and which second one beside it: the window's
// own meter first (its kept hour, its limits and alarms), then the others the store holds, each
// with its own readings, power, energy and alarms read from the store. A meter is known by its
// name, as the decoder's --meter knows it: the same name on another device is the same meter.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sinks/clock.h"
#include "sinks/reading_sink.h"
#include "trend/logged_alarms.h"
#include "trend/store_traces.h"
#include "trend/trend_model.h"

struct TrendMeter {
    std::string name;
    std::vector<int> ids;  // in the store; none before its first reading there
    bool own = false;
};

class CTrendMeters {
  public:
    // `model` and `clock` outlive this.
    CTrendMeters(CTrendModel& model, const IClock& clock) : model_(model), clock_(clock) {}

    // The meter the window's own readings come from, asked for again at each Update; without
    // one, the store's first meter is taken for it.
    void SetOwnMeter(std::function<MeterIdentity()> own) { own_ = std::move(own); }
    // The own meter's limits and alarms; null for none. They outlive this.
    void SetOwnAlarms(ITrendAlarms* alarms);
    // The store the window reads, set to the meter shown; null for none. It outlives this, or
    // the next call.
    void UseStore(CStoreTraces* store);
    // The store's meters read again; true when the list changed. What is shown stays, unless it
    // is gone.
    bool Update();

    const std::vector<TrendMeter>& Meters() const { return meters_; }
    std::size_t Shown() const { return shown_; }
    std::optional<std::size_t> Compared() const { return compared_; }
    // Whether the store's meters are more than one, and so worth a choice.
    bool Choosing() const { return meters_.size() > 1; }
    // The meter at `index` in Meters(), its summary started again; a second meter that is the
    // same one is dropped.
    void Show(std::size_t index);
    // The meter at `index` beside the one shown; none for none.
    void Compare(std::optional<std::size_t> index);
    // Whether the alarms drawn are the own meter's, which the window acknowledges.
    bool OwnShown() const { return meters_.empty() || meters_[shown_].own; }
    ITrendAlarms* OwnAlarms() const { return ownAlarms_; }

  private:
    std::vector<TrendMeter> Listed();
    // The model and the stores set to what is chosen.
    void Apply(bool restart);
    std::string SummaryName() const;

    CTrendModel& model_;
    const IClock& clock_;
    std::function<MeterIdentity()> own_;
    ITrendAlarms* ownAlarms_ = nullptr;
    CStoreTraces* store_ = nullptr;
    // The second meter's readings through a connection of their own, and the shown one's alarms.
    std::unique_ptr<CStoreTraces> comparedStore_;
    std::unique_ptr<CLoggedAlarms> logged_;
    std::vector<TrendMeter> meters_;
    std::size_t shown_ = 0;
    std::optional<std::size_t> compared_;
};
