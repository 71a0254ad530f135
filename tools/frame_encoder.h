// SPDX-License-Identifier: MIT
#pragma once
// The inverse of the reading computation: builds frames that read back as chosen values, for the
// simulator and for tests.

#include <cstdint>

#include "meter/frame.h"

enum class SignalKind { kSteadyPositive, kSteadyNegative, kAlternating };

// The polarity mark a reading of that kind carries: '+', '-' or '~'.
char MarkOf(SignalKind kind);

struct ChannelTarget {
    char letter = 'C';
    // In the range's unit (millivolts for voltage); the bare RMS number for an unknown letter.
    std::int32_t value = 0;
    SignalKind kind = SignalKind::kSteadyPositive;
};

struct FrameTarget {
    ChannelTarget voltage{'C', 0, SignalKind::kSteadyPositive};
    ChannelTarget current{'A', 0, SignalKind::kSteadyPositive};
    bool highCurrent = false;
};

struct EncodedFrame {
    Frame frame{};
    // What the frame reads as without calibration; equal to the target when `exact`.
    std::int32_t voltage = 0;
    std::int32_t current = 0;
    bool exact = false;
};

// Ranges E to H show only multiples of their step, an alternating signal cannot be tinier than a
// few raw steps, and every range has a top; a value out of reach is replaced by the nearest one
// the range can show with that kind. Values below zero are out of reach.
EncodedFrame EncodeFrame(const FrameTarget& target);
