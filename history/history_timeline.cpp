// SPDX-License-Identifier: MIT
#include "history/history_timeline.h"

void CTimeline::Resume(std::int64_t lastTimeMs, std::int64_t skewMs) {
    resumed_ = true;
    haveLast_ = lastTimeMs > 0;
    lastTimeMs_ = lastTimeMs;
    skewMs_ = skewMs;
}

TimelinePlace CTimeline::PlaceReading(std::int64_t wallMs, std::int64_t monotonicMs) {
    // A run starts on the wall clock; after that the monotonic clock says where a reading falls,
    // and a wall clock that agrees with it keeps the skew.
    std::int64_t time = wallMs;
    if (running_) {
        const std::int64_t expected = lastTimeMs_ + (monotonicMs - lastMonotonicMs_);
        time = wallMs - skewMs_;
        if (time - expected > kStepToleranceMs || expected - time > kStepToleranceMs) {
            time = expected;
        }
    }
    // Two readings in one millisecond, or a wall clock slewed back a little, would share a time:
    // the later one goes a millisecond on, and keeps the skew while it stays within the tolerance,
    // so that such nudges write no clock steps.
    if (haveLast_ && time <= lastTimeMs_) {
        time = lastTimeMs_ + 1;
    }
    const std::int64_t skew = wallMs - time;
    const bool stepped =
        !running_ || skew - skewMs_ > kStepToleranceMs || skewMs_ - skew > kStepToleranceMs;
    TimelinePlace place{time, stepped ? skew : skewMs_, stepped && skew != skewMs_};
    running_ = true;
    haveLast_ = true;
    lastTimeMs_ = time;
    lastMonotonicMs_ = monotonicMs;
    skewMs_ = place.skewMs;
    return place;
}

std::int64_t CTimeline::PlaceEvent(std::int64_t wallMs, std::int64_t monotonicMs) const {
    if (running_) {
        return lastTimeMs_ + (monotonicMs - lastMonotonicMs_);
    }
    return haveLast_ && wallMs <= lastTimeMs_ ? lastTimeMs_ + 1 : wallMs;
}
