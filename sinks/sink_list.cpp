// SPDX-License-Identifier: MIT
#include "sinks/sink_list.h"

#include <algorithm>

void CSinkList::Add(IReadingSink& sink) {
    sinks_.push_back(&sink);
}

void CSinkList::Remove(IReadingSink& sink) {
    const auto found = std::find(sinks_.begin(), sinks_.end(), &sink);
    if (found == sinks_.end()) {
        return;
    }
    // The loop handing something on walks by index; a hole keeps its indices valid.
    if (handing_ > 0) {
        *found = nullptr;
    } else {
        sinks_.erase(found);
    }
}

bool CSinkList::Empty() const {
    return std::none_of(sinks_.begin(), sinks_.end(), [](const IReadingSink* s) { return s; });
}

template <typename Call>
void CSinkList::Each(Call call) {
    ++handing_;
    for (std::size_t i = 0; i < sinks_.size(); ++i) {
        if (sinks_[i] != nullptr) {
            call(*sinks_[i]);
        }
    }
    if (--handing_ == 0) {
        std::erase(sinks_, nullptr);
    }
}

void CSinkList::OnReading(const StampedReading& reading) {
    Each([&](IReadingSink& sink) { sink.OnReading(reading); });
}

void CSinkList::OnStateChange(const StateChange& change) {
    Each([&](IReadingSink& sink) { sink.OnStateChange(change); });
}

void CSinkList::OnStatusTick(const Stamp& stamp) {
    Each([&](IReadingSink& sink) { sink.OnStatusTick(stamp); });
}
