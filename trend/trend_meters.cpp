// SPDX-License-Identifier: MIT
#include "trend/trend_meters.h"

#include <algorithm>
#include <utility>

namespace {

// Where the meter named `name` is in `meters`, if it is.
std::optional<std::size_t> Find(const std::vector<TrendMeter>& meters, const std::string& name) {
    for (std::size_t i = 0; i < meters.size(); ++i) {
        if (meters[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

void CTrendMeters::SetOwnAlarms(ITrendAlarms* alarms) {
    ownAlarms_ = alarms;
    if (OwnShown()) {
        model_.SetAlarms(alarms);
    }
}

void CTrendMeters::UseStore(CStoreTraces* store) {
    store_ = store;
    comparedStore_.reset();
    logged_.reset();
    meters_.clear();
    shown_ = 0;
    compared_.reset();
    if (store_ != nullptr) {
        logged_ = std::make_unique<CLoggedAlarms>(*store_, clock_);
        meters_ = Listed();
    }
    Apply(false);
}

std::vector<TrendMeter> CTrendMeters::Listed() {
    std::vector<TrendMeter> listed;
    if (own_) {
        listed.push_back({own_().name, {}, true});
    }
    for (const StoredMeter& meter : store_->Meters()) {
        if (const std::optional<std::size_t> known = Find(listed, meter.name)) {
            listed[*known].ids.push_back(meter.id);
        } else {
            listed.push_back({meter.name, {meter.id}, listed.empty()});
        }
    }
    return listed;
}

bool CTrendMeters::Update() {
    if (store_ == nullptr) {
        return false;
    }
    std::vector<TrendMeter> listed = Listed();
    const auto same = [](const TrendMeter& a, const TrendMeter& b) {
        return a.name == b.name && a.ids == b.ids && a.own == b.own;
    };
    if (std::equal(listed.begin(), listed.end(), meters_.begin(), meters_.end(), same)) {
        return false;
    }
    // What was chosen stays chosen where it still is; the own meter's place otherwise.
    const std::optional<std::size_t> shown =
        meters_.empty() ? std::optional<std::size_t>(0) : Find(listed, meters_[shown_].name);
    const std::optional<std::size_t> compared =
        compared_ ? Find(listed, meters_[*compared_].name) : std::nullopt;
    const bool restart = !shown || meters_.empty() || listed[*shown].own != meters_[shown_].own;
    meters_ = std::move(listed);
    shown_ = meters_.empty() ? 0 : shown.value_or(0);
    compared_ = compared != shown_ ? compared : std::nullopt;
    Apply(restart);
    return true;
}

void CTrendMeters::Show(std::size_t index) {
    if (index >= meters_.size()) {
        return;
    }
    shown_ = index;
    if (compared_ == index) {
        compared_.reset();
    }
    Apply(true);
}

void CTrendMeters::Compare(std::optional<std::size_t> index) {
    compared_ = index && *index < meters_.size() && *index != shown_ ? index : std::nullopt;
    Apply(false);
}

std::string CTrendMeters::SummaryName() const {
    return Choosing() ? meters_[shown_].name : std::string();
}

void CTrendMeters::Apply(bool restart) {
    // From the kept hour to the store or back, the summary starts again whatever the reason.
    const bool fromStore = store_ != nullptr && !meters_.empty() && !meters_[shown_].own;
    restart = restart || fromStore != model_.FromStore();
    if (store_ == nullptr || meters_.empty()) {
        model_.SetCompared(nullptr, {});
        model_.SetAlarms(ownAlarms_);
        if (restart) {
            model_.ChooseMeter(false, {});
        }
        return;
    }
    const TrendMeter& shown = meters_[shown_];
    store_->SetMeters(shown.ids);
    model_.SetAlarms(shown.own ? ownAlarms_ : logged_.get());
    if (restart) {
        model_.ChooseMeter(!shown.own, SummaryName());
    } else {
        model_.NameMeter(SummaryName());
    }
    if (!compared_) {
        model_.SetCompared(nullptr, {});
        return;
    }
    if (!comparedStore_) {
        comparedStore_ = std::make_unique<CStoreTraces>();
        comparedStore_->Open(store_->Path());
    }
    comparedStore_->SetMeters(meters_[*compared_].ids);
    model_.SetCompared(comparedStore_.get(), meters_[*compared_].name);
}
