// SPDX-License-Identifier: MIT
#pragma once
// One meter's timeline in the store: the order of its readings and the spans between them come
// from the monotonic clock, their stamps from the wall clock. A reading's time on the timeline is
// its wall time less the clock's skew; the skew changes only when the wall clock steps (set back
// an hour, forward two), so a stamp is the wall time and the timeline never runs backwards or
// jumps. Only a reading in the same millisecond as the one before, which goes a millisecond on,
// is stamped up to kStepToleranceMs from its wall time.

#include <cstdint>

struct TimelinePlace {
    std::int64_t timeMs = 0;
    std::int64_t skewMs = 0;  // the wall time less the time on the timeline
    bool skewChanged = false;
};

class CTimeline {
  public:
    // A wall clock further than this from the monotonic clock's span has stepped.
    static constexpr std::int64_t kStepToleranceMs = 50;

    // Where the store left this meter: its last reading's time and the skew then in force.
    void Resume(std::int64_t lastTimeMs, std::int64_t skewMs);
    bool Resumed() const { return resumed_; }

    // Each reading strictly after the one before it.
    TimelinePlace PlaceReading(std::int64_t wallMs, std::int64_t monotonicMs);
    // An event where its monotonic time puts it beside the readings; not kept in order with them.
    std::int64_t PlaceEvent(std::int64_t wallMs, std::int64_t monotonicMs) const;

  private:
    bool resumed_ = false;
    bool running_ = false;  // a reading of this run has been placed
    bool haveLast_ = false;
    std::int64_t lastTimeMs_ = 0;
    std::int64_t lastMonotonicMs_ = 0;
    std::int64_t skewMs_ = 0;
};
