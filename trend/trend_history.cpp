// SPDX-License-Identifier: MIT
#include "trend/trend_history.h"

// Keeps the newest samples in a ring: samples_ grows to capacity_, then Add overwrites the slot at
// oldest_ and moves oldest_ on. A capacity of 0 becomes 1, as Add takes a remainder by it.
CTrendHistory::CTrendHistory(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

void CTrendHistory::Add(std::int64_t timeMs, std::int64_t monotonicMs,
                        const MeterReading& reading) {
    ++added_;
    if (samples_.size() < capacity_) {
        samples_.push_back({timeMs, monotonicMs, reading});
        return;
    }
    samples_[oldest_] = {timeMs, monotonicMs, reading};
    oldest_ = (oldest_ + 1) % capacity_;
}

void CTrendHistory::OnReading(const StampedReading& reading) {
    Add(WallMs(reading.stamp), MonotonicMs(reading.stamp), reading.reading);
}

const TrendSample& CTrendHistory::At(std::size_t index) const {
    // Needs at least one sample, since it divides by the size. With capacity 3 and 5 samples
    // added, oldest_ is 2: index 0 reads slot 2, index 1 slot 0.
    return samples_[(oldest_ + index) % samples_.size()];
}

std::size_t CTrendHistory::IndexOf(std::uint64_t sequence) const {
    // With 5 added and 3 kept this is 2, so sequence 4 has index 2 and sequence 1, already
    // overwritten, gives 0.
    const std::uint64_t firstKept = added_ - samples_.size();
    if (sequence <= firstKept) {
        return 0;
    }
    const std::uint64_t index = sequence - firstKept;
    return index >= samples_.size() ? samples_.size() : static_cast<std::size_t>(index);
}
