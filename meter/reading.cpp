// SPDX-License-Identifier: MIT
#include "meter/reading.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns one frame into a voltage and a current with polarity marks. For each channel the zero
// block is summed as the baseline, the reference block gives the span above it, and the signal
// block gives an RMS and sign counts around it. The ratio of RMS to span is then scaled by the
// table row that the range letter selects and corrected by that row's calibration factor. Nothing
// is kept between calls.
constexpr RangeScale kVoltageRanges[] = {
    {'A', 532, 1, 1, 0},  {'B', 5316, 32, 100, 1}, {'C', 5316, 1, 1, 2},   {'D', 10100, 1, 1, 3},
    {'E', 532, 25, 1, 4}, {'F', 1010, 32, 1, 5},   {'G', 1010, 100, 1, 6}, {'H', 1010, 250, 1, 7},
};

// The input changes the unit, not the scaling: 1234 in range 'A' means 123.4 mA on the high input
// and 12.34 mA on the low one.
constexpr CurrentRange kCurrentRanges[] = {
    {{'A', 2000, 1, 1, 8}, "0.1 mA", "0.01 mA"},
    {{'B', 6400, 1, 1, 9}, "0.1 mA", "0.01 mA"},
    {{'C', 2000, 1, 1, 10}, "1 mA", "0.1 mA"},
    {{'D', 5000, 1, 1, 11}, "1 mA", "0.1 mA"},
};

// Out-of-range readings saturate instead of wrapping.
std::int32_t Saturate(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// Both divisions truncate, so their order affects the result: in range 'B' an rms of 1000 and a
// span of 3000 give 5316000 / 3000 = 1772, then 1772 * 32 / 100 = 567.
std::int32_t Scale(std::int32_t rms, std::int32_t span, const RangeScale& s) {
    const std::int64_t step = static_cast<std::int64_t>(rms) * s.numerator / span;
    return Saturate(step * s.multiplier / s.divisor);
}

std::int32_t Calibrate(std::int32_t value, const RangeScale& s, const CalibrationTable& cal) {
    if (!cal.valid) {
        return value;
    }
    // The factor is per mille: 1234 with 1010 becomes 1246. The 64-bit product holds any two
    // 32-bit values.
    return Saturate(static_cast<std::int64_t>(value) * cal.factor[s.factorIndex] / 1000);
}

// A sign needs at least 29 of the 32 samples, so both tests can't pass at once; 28 against 4 stays
// '~'.
char PolarityMark(int negCount, int nonNegCount) {
    char mark = '~';
    if (negCount > 28) {
        mark = '-';
    }
    if (nonNegCount > 28) {
        mark = '+';
    }
    return mark;
}

struct ChannelBlockStarts {
    int zero;
    int reference;
    int signal;
};

struct ChannelRaw {
    std::int32_t rms;
    std::int32_t span;
    char mark;
};

ChannelRaw MeasureChannel(const Frame& frame, ChannelBlockStarts blocks) {
    const int zeroSum = SumBlock(frame, blocks.zero);
    int span = SumBlock(frame, blocks.reference) - zeroSum;
    // Keeps the division in Scale defined when the reference and zero blocks sum alike.
    if (span == 0) {
        span = 1;
    }
    int negCount = 0;
    int nonNegCount = 0;
    const int rms = RmsBlock(frame, blocks.signal, zeroSum, negCount, nonNegCount);
    return {rms, span, PolarityMark(negCount, nonNegCount)};
}

}  // namespace

const RangeScale* FindVoltageRange(char letter) {
    for (const auto& r : kVoltageRanges) {
        if (r.letter == letter) {
            return &r;
        }
    }
    return nullptr;
}

const CurrentRange* FindCurrentRange(char letter) {
    for (const auto& r : kCurrentRanges) {
        if (r.scale.letter == letter) {
            return &r;
        }
    }
    return nullptr;
}

int SumBlock(const Frame& frame, int blockStart) {
    int sum = 0;
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        sum += SampleAt(frame, blockStart, i);
    }
    return sum;
}

int RmsBlock(const Frame& frame, int blockStart, int zeroSum, int& negCount, int& nonNegCount) {
    negCount = 0;
    // Every partial sum of squares stays below 2^40, so an integer sum equals the double sum
    // exactly, and it does not wait on a floating-point add per sample.
    std::int64_t sumOfSquares = 0;
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        // zeroSum is 32 times the mean zero level, so scaling the sample by 32 keeps the
        // difference exact: a zeroSum of 65536 and a sample of 2050 give 64. The factor cancels in
        // Scale, as span is a sum over 32 samples too.
        const std::int64_t d = 32 * SampleAt(frame, blockStart, i) - zeroSum;
        sumOfSquares += d * d;
        negCount += d < 0 ? 1 : 0;
    }
    nonNegCount = kSamplesPerBlock - negCount;
    return static_cast<int>(std::sqrt(static_cast<double>(sumOfSquares) / 32.0));
}

MeterReading ComputeReading(const Frame& frame, const CalibrationTable& calibration) {
    MeterReading r;
    r.voltageLetter = static_cast<char>(frame[FramePos::kVoltageLetter]);
    r.currentLetter = static_cast<char>(frame[FramePos::kCurrentLetter]);
    r.highCurrent = frame[FramePos::kCurrentInput] == kHighCurrentInputByte;

    const ChannelRaw v = MeasureChannel(
        frame, {FramePos::kVoltageZero, FramePos::kVoltageReference, FramePos::kVoltageSignal});
    r.voltageMark = v.mark;
    if (const RangeScale* range = FindVoltageRange(r.voltageLetter)) {
        r.voltage = Calibrate(Scale(v.rms, v.span, *range), *range, calibration);
    } else {
        r.voltage = v.rms;
    }

    const ChannelRaw c = MeasureChannel(
        frame, {FramePos::kCurrentZero, FramePos::kCurrentReference, FramePos::kCurrentSignal});
    r.currentMark = c.mark;
    // An unknown letter leaves current at 0 and currentKnown false, while the mark is set either
    // way.
    if (const CurrentRange* range = FindCurrentRange(r.currentLetter)) {
        r.current = Calibrate(Scale(c.rms, c.span, range->scale), range->scale, calibration);
        r.currentKnown = true;
    }
    return r;
}
