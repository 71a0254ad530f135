// SPDX-License-Identifier: MIT
#pragma once
// One clock for the probe in the program, the soak harness and its relay, so that their times
// can be subtracted: CLOCK_MONOTONIC, in nanoseconds.

#include <chrono>

inline long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
