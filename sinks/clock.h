// SPDX-License-Identifier: MIT
#pragma once
// The one clock of the program: a wall time for people (record headers, stamps shown and stored)
// and a monotonic time for order and spans, so that a wall clock set back or forward never
// reorders, hides or stretches readings. Tests hold a CSettableClock.

#include <chrono>

struct Stamp {
    std::chrono::system_clock::time_point wall;       // UTC
    std::chrono::steady_clock::time_point monotonic;  // order and spans only
};

class IClock {
  public:
    virtual ~IClock() = default;
    virtual Stamp Now() const = 0;
};

class CSystemClock final : public IClock {
  public:
    Stamp Now() const override {
        return {std::chrono::system_clock::now(), std::chrono::steady_clock::now()};
    }
};

// The program's clock, for whoever is not handed one.
IClock& SystemClock();

// A clock that moves only when told: the monotonic time by Advance, the wall time by Advance and
// by SetWall, as a clock change by hand or by NTP would.
class CSettableClock final : public IClock {
  public:
    explicit CSettableClock(std::chrono::system_clock::time_point wall = {}) : now_{wall, {}} {}

    Stamp Now() const override { return now_; }
    void Advance(std::chrono::milliseconds step) {
        now_.wall += step;
        now_.monotonic += step;
    }
    void SetWall(std::chrono::system_clock::time_point wall) { now_.wall = wall; }

  private:
    Stamp now_;
};

// Milliseconds since the epoch (wall) or since an arbitrary start (monotonic).
inline long long WallMs(const Stamp& stamp) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(stamp.wall.time_since_epoch())
        .count();
}
inline long long MonotonicMs(const Stamp& stamp) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(stamp.monotonic.time_since_epoch())
        .count();
}
