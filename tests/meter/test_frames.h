// SPDX-License-Identifier: MIT
#pragma once
// Builds frames sample by sample for the decoding tests.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "meter/frame.h"

using Samples = std::array<int, kSamplesPerBlock>;

inline Samples Flat(int level) {
    Samples s;
    s.fill(level);
    return s;
}

// `negatives` samples at `low`, the rest at `high`.
inline Samples Split(int negatives, int low, int high) {
    Samples s;
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        s[i] = i < negatives ? low : high;
    }
    return s;
}

inline void PutBlock(Frame& frame, int blockStart, const Samples& samples) {
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        SetSampleAt(frame, blockStart, i, samples[i]);
    }
}

struct ChannelSamples {
    Samples zero;
    Samples reference;
    Samples signal;
};

inline ChannelSamples Levels(int zero, int reference, const Samples& signal) {
    return {Flat(zero), Flat(reference), signal};
}

inline Frame MakeFrame(char voltageLetter, const ChannelSamples& voltage, char currentLetter,
                       const ChannelSamples& current, bool highInput = false) {
    Frame f{};
    f[FramePos::kVoltageLetter] = static_cast<std::uint8_t>(voltageLetter);
    PutBlock(f, FramePos::kVoltageZero, voltage.zero);
    PutBlock(f, FramePos::kVoltageReference, voltage.reference);
    PutBlock(f, FramePos::kVoltageSignal, voltage.signal);
    f[FramePos::kCurrentInput] = highInput ? kHighCurrentInputByte : 0x00;
    f[FramePos::kCurrentLetter] = static_cast<std::uint8_t>(currentLetter);
    PutBlock(f, FramePos::kCurrentZero, current.zero);
    PutBlock(f, FramePos::kCurrentReference, current.reference);
    PutBlock(f, FramePos::kCurrentSignal, current.signal);
    return f;
}

// A frame that decodes to plain, known-good values; `variant` changes the voltage.
inline Frame SampleFrame(bool highInput = false, int variant = 0) {
    return MakeFrame('C', Levels(2048, 3048, Split(8, 1700 - variant * 50, 2600 + variant * 50)),
                     'B', Levels(2048, 2848, Flat(2300 + variant * 10)), highInput);
}

// The frame as the meter sends it: the sync byte first.
inline std::vector<std::uint8_t> OnWire(const Frame& frame) {
    std::vector<std::uint8_t> wire(frame.size() + 1, kSyncByte);
    std::copy(frame.begin(), frame.end(), wire.begin() + 1);
    return wire;
}
