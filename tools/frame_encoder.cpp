// SPDX-License-Identifier: MIT
#include "tools/frame_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "meter/reading.h"

namespace {

constexpr int kMaxSample = 4095;
constexpr int kMaxBlockSum = kSamplesPerBlock * kMaxSample;
// How far from the target the search for a reachable value goes before it gives up.
constexpr std::int32_t kNearestSearchLimit = 4096;
// Spans to try, most natural first; small ones reach large values, large ones small values.
constexpr int kSpans[] = {32000, 16000, 64000, 8000, 96000, 4000, 120000, 2000,
                          1000,  500,   250,   100,  50,    20,   10,     1};

using BlockSamples = std::array<int, kSamplesPerBlock>;

struct ChannelBlocks {
    BlockSamples zero{};
    BlockSamples reference{};
    BlockSamples signal{};
};

// The value a channel shows for an rms number over a span; the same arithmetic as the reading.
struct ChannelScale {
    const RangeScale* range;  // null: the bare rms number

    std::int64_t ValueOf(std::int64_t rms, std::int64_t span) const {
        if (range == nullptr) {
            return rms;
        }
        const std::int64_t step = rms * range->numerator / span;
        return step * range->multiplier / range->divisor;
    }
};

BlockSamples SpreadSum(int sum) {
    BlockSamples s{};
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        s[static_cast<std::size_t>(i)] = sum / kSamplesPerBlock + (i < sum % kSamplesPerBlock);
    }
    return s;
}

int RmsOf(std::int64_t sumOfSquares) {
    return static_cast<int>(std::sqrt(static_cast<double>(sumOfSquares) / 32.0));
}

// A steady signal: every deviation the same, so the rms is exact.
std::optional<ChannelBlocks> SteadyBlocks(int rms, int span, bool negative) {
    int zeroSum = 0;
    int level = 0;
    if (negative) {
        if (rms < 1) {
            return std::nullopt;  // a zero deviation counts as positive
        }
        zeroSum = rms;
    } else {
        level = (rms + 31) / 32;
        zeroSum = 32 * level - rms;
    }
    if (level > kMaxSample || zeroSum > kMaxBlockSum || zeroSum + span > kMaxBlockSum) {
        return std::nullopt;
    }
    ChannelBlocks b;
    b.zero = SpreadSum(zeroSum);
    b.reference = SpreadSum(zeroSum + span);
    b.signal.fill(level);
    return b;
}

// Deviations from the zero level are all congruent modulo 32, so an alternating block is `high`
// samples at +a and the rest at -b, with a + b a multiple of 32.
std::optional<ChannelBlocks> AlternatingBlocks(int rms, int span) {
    constexpr int kHighCounts[] = {16, 12, 20, 8, 24, 4, 28};
    const std::int64_t target = 32LL * rms * rms + 16LL * (2 * rms + 1);
    for (int high : kHighCounts) {
        const int low = kSamplesPerBlock - high;
        for (int residue = 0; residue < 32; ++residue) {
            const int first = residue + 32 * std::max(0, (rms - 96 - residue) / 32);
            for (int a = first; a <= rms + 96 && a <= kMaxBlockSum; a += 32) {
                const std::int64_t rest = target - static_cast<std::int64_t>(high) * a * a;
                if (rest <= 0) {
                    break;
                }
                const int bResidue = (32 - residue) % 32;
                const double bIdeal = std::sqrt(static_cast<double>(rest) / low);
                const int bBase = bResidue + 32 * std::max(0, static_cast<int>(bIdeal / 32) - 1);
                for (int b = bBase; b <= bBase + 96; b += 32) {
                    if (b < 1) {
                        continue;
                    }
                    const std::int64_t sum = static_cast<std::int64_t>(high) * a * a +
                                             static_cast<std::int64_t>(low) * b * b;
                    if (RmsOf(sum) != rms) {
                        continue;
                    }
                    const int zeroSum = b;  // negative samples sit at 0
                    if (zeroSum + a > kMaxBlockSum || zeroSum + span > kMaxBlockSum) {
                        continue;
                    }
                    ChannelBlocks blocks;
                    blocks.zero = SpreadSum(zeroSum);
                    blocks.reference = SpreadSum(zeroSum + span);
                    for (int i = 0; i < kSamplesPerBlock; ++i) {
                        // Interleaved, as an alternating signal would be sampled.
                        const bool isHigh =
                            i * high / kSamplesPerBlock != (i + 1) * high / kSamplesPerBlock;
                        blocks.signal[static_cast<std::size_t>(i)] =
                            isHigh ? (zeroSum + a) / 32 : (zeroSum - b) / 32;
                    }
                    return blocks;
                }
            }
        }
    }
    return std::nullopt;
}

// A negative deviation cannot be zero, and an alternating block needs four samples on each side
// with all deviations congruent modulo 32: 28 at +4 and 4 at -28 is the least it can be.
int SmallestRms(SignalKind kind) {
    switch (kind) {
        case SignalKind::kSteadyPositive:
            return 0;
        case SignalKind::kSteadyNegative:
            return 1;
        case SignalKind::kAlternating:
            return 10;
    }
    return 0;
}

std::optional<ChannelBlocks> BlocksFor(SignalKind kind, int rms, int span) {
    switch (kind) {
        case SignalKind::kSteadyPositive:
            return SteadyBlocks(rms, span, false);
        case SignalKind::kSteadyNegative:
            return SteadyBlocks(rms, span, true);
        case SignalKind::kAlternating:
            return AlternatingBlocks(rms, span);
    }
    return std::nullopt;
}

// Blocks that show exactly `value`, trying the rms numbers that scale to it over each span.
std::optional<ChannelBlocks> ExactBlocks(const ChannelScale& scale, std::int32_t value,
                                         SignalKind kind) {
    if (value < 0) {
        return std::nullopt;
    }
    constexpr int kRmsTriesPerSpan = 8;
    for (int span : kSpans) {
        // The value grows with the rms: find the first rms that reaches it.
        int lo = 0;
        int hi = kMaxBlockSum + 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (scale.ValueOf(mid, span) < value) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        const int first = std::max(lo, SmallestRms(kind));
        for (int rms = first; rms <= kMaxBlockSum && rms < first + kRmsTriesPerSpan; ++rms) {
            if (scale.ValueOf(rms, span) != value) {
                break;
            }
            if (auto blocks = BlocksFor(kind, rms, span)) {
                return blocks;
            }
        }
    }
    return std::nullopt;
}

struct ChannelResult {
    ChannelBlocks blocks;
    std::int32_t value = 0;
    bool exact = false;
};

ChannelResult EncodeChannel(const ChannelScale& scale, const ChannelTarget& target) {
    if (auto blocks = ExactBlocks(scale, target.value, target.kind)) {
        return {*blocks, target.value, true};
    }
    for (std::int32_t d = 1; d <= kNearestSearchLimit; ++d) {
        for (std::int64_t candidate :
             {std::int64_t{target.value} - d, std::int64_t{target.value} + d}) {
            if (candidate < 0 || candidate > std::numeric_limits<std::int32_t>::max()) {
                continue;
            }
            const auto value = static_cast<std::int32_t>(candidate);
            if (auto blocks = ExactBlocks(scale, value, target.kind)) {
                return {*blocks, value, false};
            }
        }
    }
    // Nothing within reach: a steady zero.
    ChannelResult r;
    r.blocks = *SteadyBlocks(0, kSpans[0], false);
    return r;
}

void WriteBlock(Frame& frame, int start, const BlockSamples& samples) {
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        SetSampleAt(frame, start, i, samples[static_cast<std::size_t>(i)]);
    }
}

void WriteChannel(Frame& frame, int zeroStart, int referenceStart, int signalStart,
                  const ChannelBlocks& blocks) {
    WriteBlock(frame, zeroStart, blocks.zero);
    WriteBlock(frame, referenceStart, blocks.reference);
    WriteBlock(frame, signalStart, blocks.signal);
}

}  // namespace

char MarkOf(SignalKind kind) {
    switch (kind) {
        case SignalKind::kSteadyPositive:
            return '+';
        case SignalKind::kSteadyNegative:
            return '-';
        case SignalKind::kAlternating:
            return '~';
    }
    return '~';
}

EncodedFrame EncodeFrame(const FrameTarget& target) {
    EncodedFrame out;
    out.frame[FramePos::kVoltageLetter] = static_cast<std::uint8_t>(target.voltage.letter);
    out.frame[FramePos::kCurrentLetter] = static_cast<std::uint8_t>(target.current.letter);
    out.frame[FramePos::kCurrentInput] = target.highCurrent ? kHighCurrentInputByte : 0x00;

    const ChannelScale voltageScale{FindVoltageRange(target.voltage.letter)};
    const CurrentRange* currentRange = FindCurrentRange(target.current.letter);
    const ChannelScale currentScale{currentRange != nullptr ? &currentRange->scale : nullptr};

    const ChannelResult v = EncodeChannel(voltageScale, target.voltage);
    const ChannelResult c = EncodeChannel(currentScale, target.current);
    WriteChannel(out.frame, FramePos::kVoltageZero, FramePos::kVoltageReference,
                 FramePos::kVoltageSignal, v.blocks);
    WriteChannel(out.frame, FramePos::kCurrentZero, FramePos::kCurrentReference,
                 FramePos::kCurrentSignal, c.blocks);
    // Judged by the decoder itself, so `exact` cannot drift away from what the program shows.
    const MeterReading reading = ComputeReading(out.frame, CalibrationTable{});
    out.voltage = reading.voltage;
    out.current = reading.currentKnown ? reading.current : c.value;
    out.exact = v.exact && c.exact && reading.voltage == target.voltage.value &&
                out.current == target.current.value &&
                reading.voltageMark == MarkOf(target.voltage.kind) &&
                reading.currentMark == MarkOf(target.current.kind);
    return out;
}
