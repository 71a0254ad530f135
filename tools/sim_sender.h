// SPDX-License-Identifier: MIT
#pragma once
// Streams a source onto the line at the meter's pace, with an optional quiet spell and frame limit.

#include <chrono>
#include <csignal>

#include "tools/sim_line.h"
#include "tools/sim_source.h"

struct SimPacing {
    bool fast = false;
    double quietAfterSeconds = -1.0;  // of stream time; below zero: never quiet
    double quietForSeconds = 0.0;
    long long frameLimit = 0;  // 0: no limit
};

// 19200 baud, 8 data bits, no parity, 1 stop bit: 10 bit times per byte.
constexpr double kLineBytesPerSecond = 19200.0 / 10.0;

class CSimSender {
  public:
    CSimSender(CSimLine& line, SimPacing pacing, const volatile std::sig_atomic_t& stop);

    // Sends until the source ends, the frame limit is reached or a stop is asked for.
    void Run(ISimSource& source);
    long long FramesSent() const { return frames_; }

  private:
    using Clock = std::chrono::steady_clock;

    std::size_t Allowance();
    bool WriteAll(const std::uint8_t* data, std::size_t size);
    void Pause(std::chrono::duration<double> length);

    CSimLine& line_;
    SimPacing pacing_;
    const volatile std::sig_atomic_t& stop_;
    Clock::time_point start_{};
    long long sent_ = 0;
    long long frames_ = 0;
};
