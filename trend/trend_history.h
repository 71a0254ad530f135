// SPDX-License-Identifier: MIT
#pragma once
// The readings of the last hour, collected from program start, oldest overwritten first: a sink
// of the meter session, owned by the window that draws it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "meter/reading.h"
#include "sinks/reading_sink.h"

// An hour at the meter's pace: 394 bytes a frame at 1920 bytes a second.
inline constexpr std::size_t kTrendHistoryCapacity = 17600;

struct TrendSample {
    std::int64_t timeMs = 0;       // wall clock, milliseconds since the epoch: shown to people
    std::int64_t monotonicMs = 0;  // the monotonic clock: order and spans, whatever the wall does
    MeterReading reading;
};

class CTrendHistory : public IReadingSink {
  public:
    explicit CTrendHistory(std::size_t capacity = kTrendHistoryCapacity);

    void Add(std::int64_t timeMs, std::int64_t monotonicMs, const MeterReading& reading);
    // Each reading at its wall and monotonic time.
    void OnReading(const StampedReading& reading) override;

    std::size_t Size() const { return samples_.size(); }
    std::size_t Capacity() const { return capacity_; }
    // Every sample ever added, overwritten ones included; a reader compares it with the count it
    // saw last to find the new ones.
    std::uint64_t Added() const { return added_; }
    // 0 is the oldest sample kept.
    const TrendSample& At(std::size_t index) const;
    // The index of sample number `sequence` (0 = the first ever added), clamped to what is kept.
    std::size_t IndexOf(std::uint64_t sequence) const;

  private:
    std::size_t capacity_;
    std::vector<TrendSample> samples_;
    std::size_t oldest_ = 0;
    std::uint64_t added_ = 0;
};
