// SPDX-License-Identifier: MIT
#pragma once
// A replayable meter stream whose consecutive frames all show different voltage texts, so every
// frame the program processes can be told apart on its display.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SoakStream {
    std::vector<std::uint8_t> bytes;   // sync byte and frame, for each frame in turn
    std::map<std::string, int> index;  // voltage display text -> position in the cycle
    int cycle = 0;                     // frames before the stream repeats
};

// Voltages 100 mV to 999 mV on range C, steady positive, no calibration, separator '.'; with
// `noCurrentEvery` N > 0 every Nth frame has no current value (a range letter the meter does not
// have), which breaks the current's trace there.
SoakStream MakeSoakStream(int noCurrentEvery = 0);
