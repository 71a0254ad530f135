// SPDX-License-Identifier: MIT
#pragma once
// A frame's RMS voltage and current with their polarity marks.

#include <array>
#include <cstdint>

#include "meter/frame.h"

constexpr int kCalibrationFactorCount = 12;
constexpr int kFirstCurrentFactor = 8;

// Per-mille corrections: 0..7 for voltage ranges 'A'..'H', 8..11 for current ranges 'A'..'D'.
struct CalibrationTable {
    std::array<std::int32_t, kCalibrationFactorCount> factor{};
    bool valid = false;
};

struct MeterReading {
    char voltageLetter = 0;
    char currentLetter = 0;
    bool highCurrent = false;
    std::int32_t voltage = 0;  // millivolts; unscaled RMS number for an unknown letter
    char voltageMark = '~';
    std::int32_t current = 0;  // unit from the current range table
    char currentMark = '~';
    bool currentKnown = false;
};

// Scaling of one range: ((rms * numerator / span) * multiplier) / divisor.
struct RangeScale {
    char letter;
    std::int32_t numerator;
    std::int32_t multiplier;
    std::int32_t divisor;
    int factorIndex;
};

struct CurrentRange {
    RangeScale scale;
    const char* unitHighInput;
    const char* unitLowInput;
};

const RangeScale* FindVoltageRange(char letter);
const CurrentRange* FindCurrentRange(char letter);

int SumBlock(const Frame& frame, int blockStart);
int RmsBlock(const Frame& frame, int blockStart, int zeroSum, int& negCount, int& nonNegCount);
MeterReading ComputeReading(const Frame& frame, const CalibrationTable& calibration);
