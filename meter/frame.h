// SPDX-License-Identifier: MIT
#pragma once
// The meter's frame: 393 bytes after each sync byte, the only wire format between meter and
// program.

#include <array>
#include <cstdint>

constexpr int kFrameSize = 393;
constexpr std::uint8_t kSyncByte = 0x8A;
constexpr std::uint8_t kHighCurrentInputByte = 0x8E;
constexpr int kSamplesPerBlock = 32;

using Frame = std::array<std::uint8_t, kFrameSize>;

// Frame positions (0-based, the sync byte is not part of the frame).
namespace FramePos {
constexpr int kVoltageLetter = 0;
constexpr int kVoltageZero = 2;
constexpr int kVoltageReference = 67;
constexpr int kVoltageSignal = 132;
constexpr int kCurrentInput = 196;
constexpr int kCurrentLetter = 197;
constexpr int kCurrentZero = 199;
constexpr int kCurrentReference = 264;
constexpr int kCurrentSignal = 329;
}  // namespace FramePos

// Sample i of the block at `blockStart`: 6 low bits from each of two bytes, 0 to 4095.
constexpr int SampleAt(const Frame& frame, int blockStart, int i) {
    const int low = frame[blockStart + 2 * i] & 0x3F;
    const int high = frame[blockStart + 2 * i + 1] & 0x3F;
    return low | (high << 6);
}

// The inverse of SampleAt: stores the low 12 bits of `sample` as sample i of that block.
constexpr void SetSampleAt(Frame& frame, int blockStart, int i, int sample) {
    frame[blockStart + 2 * i] = static_cast<std::uint8_t>(sample & 0x3F);
    frame[blockStart + 2 * i + 1] = static_cast<std::uint8_t>((sample >> 6) & 0x3F);
}
