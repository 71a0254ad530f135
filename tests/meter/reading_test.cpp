// SPDX-License-Identifier: MIT
#include "meter/reading.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "test_frames.h"

namespace {

// Checks how a frame becomes a reading, from single samples up to the calibrated voltage and
// current. Each channel has 32 samples each of zero level, reference and signal; reference minus
// zero gives the span, and the signal's rms around zero is divided by it and scaled by the range
// letter. Sums are not divided by 32, so a difference of 500 levels counts as 16000. A polarity
// mark comes from how many samples lie below zero, and a valid calibration table is applied last.
// Frames are built from chosen levels so that the expected numbers can be worked by hand.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Zero level 100 and reference 1100 give span 32000; signal 600 gives rms 16000.
const ChannelSamples kHalfScale = Levels(100, 1100, Flat(600));
// Sixteen samples lie 100 below the zero level and sixteen 100 above, so the rms is 100 * 32 =
// 3200 and neither sign has the majority needed for '+' or '-'.
const ChannelSamples kAlternating = Levels(100, 1100, Split(16, 0, 200));

// Factors are in thousandths, so 1000 changes nothing. The table is marked valid, and a test that
// wants it ignored must clear the flag.
CalibrationTable Factors(int value) {
    CalibrationTable t;
    t.factor.fill(value);
    t.valid = true;
    return t;
}

TEST(Sample, UsesSixLowBitsOfEachByte) {
    Frame f{};
    // The first byte holds the low six bits: 0x3F + (0x01 << 6) = 63 + 64 = 127.
    f[10] = 0x3F;
    f[11] = 0x01;
    f[12] = 0xFF;  // top bits ignored
    f[13] = 0xC1;
    EXPECT_EQ(SampleAt(f, 10, 0), 127);
    EXPECT_EQ(SampleAt(f, 10, 1), 127);
}

// Encoders and tests build frames with it: every sample reads back, and its neighbours stay.
TEST(Sample, SetSampleAtIsTheInverseOfSampleAt) {
    // Two six-bit halves give 4096 values, and all of them are tried.
    for (int sample = 0; sample < 4096; ++sample) {
        Frame f;
        f.fill(0x2A);
        SetSampleAt(f, FramePos::kCurrentSignal, 5, sample);
        ASSERT_EQ(SampleAt(f, FramePos::kCurrentSignal, 5), sample);
        EXPECT_EQ(SampleAt(f, FramePos::kCurrentSignal, 4), 0x2A | (0x2A << 6));
        EXPECT_EQ(SampleAt(f, FramePos::kCurrentSignal, 6), 0x2A | (0x2A << 6));
    }
}

TEST(Reading, WorkedExample) {
    const Frame f = MakeFrame('C', kHalfScale, 'A', kAlternating);
    const MeterReading r = ComputeReading(f, CalibrationTable{});
    EXPECT_EQ(SumBlock(f, FramePos::kVoltageZero), 3200);
    // Starting at -1 shows that both counts are really written, even when the result is 0.
    int neg = -1, nonNeg = -1;
    EXPECT_EQ(RmsBlock(f, FramePos::kVoltageSignal, 3200, neg, nonNeg), 16000);
    EXPECT_EQ(neg, 0);
    EXPECT_EQ(nonNeg, 32);
    EXPECT_EQ(r.voltage, 2658);
    EXPECT_EQ(r.voltageMark, '+');
    EXPECT_EQ(r.current, 200);
    EXPECT_EQ(r.currentMark, '~');
    EXPECT_TRUE(r.currentKnown);
    EXPECT_FALSE(r.highCurrent);
    EXPECT_EQ(r.voltageLetter, 'C');
    EXPECT_EQ(r.currentLetter, 'A');

    CalibrationTable cal;
    cal.valid = true;
    cal.factor.fill(1000);
    cal.factor[2] = 1010;
    EXPECT_EQ(ComputeReading(f, cal).voltage, 2684);
}

struct RangeCase {
    char letter;
    std::int32_t expected;  // rms 16000, span 32000 (first) and span 30000 (second)
    std::int32_t expectedSpan30000;
};

class VoltageRangeTest : public ::testing::TestWithParam<RangeCase> {};

// Divisions cut before the next factor is applied. For 'H' over span 30000, 16000 * 1010 / 30000
// is cut to 538, and 538 * 250 = 134500; multiplying everything first would give 134666. The
// unknown letter 'Z' returns the rms unscaled, whatever the span.
TEST_P(VoltageRangeTest, ScalesInTheTableOrder) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(ComputeReading(MakeFrame(c.letter, kHalfScale, 'A', kHalfScale), {}).voltage,
              c.expected);
    // Zero 100, reference 1037.5 is not a level, so use zero 0 and reference 937.5 -> 30000.
    const ChannelSamples span30000{Flat(0), Split(16, 937, 938), Flat(500)};
    EXPECT_EQ(ComputeReading(MakeFrame(c.letter, span30000, 'A', kHalfScale), {}).voltage,
              c.expectedSpan30000);
}

// Hand-worked: rms 16000; second column rms 16000 over span 30000, truncating at each step.
INSTANTIATE_TEST_SUITE_P(Letters, VoltageRangeTest,
                         ::testing::Values(RangeCase{'A', 266, 283}, RangeCase{'B', 850, 907},
                                           RangeCase{'C', 2658, 2835}, RangeCase{'D', 5050, 5386},
                                           RangeCase{'E', 6650, 7075}, RangeCase{'F', 16160, 17216},
                                           RangeCase{'G', 50500, 53800},
                                           RangeCase{'H', 126250, 134500},
                                           RangeCase{'Z', 16000, 16000}),
                         [](const auto& info) { return std::string(1, info.param.letter); });

// The raw count does not depend on the input, which only sets highCurrent; the unit of the count
// is chosen later from that flag and the letter.
TEST(Reading, CurrentRangesShareTheMultiplierAcrossInputs) {
    const struct {
        char letter;
        std::int32_t expected;
    } cases[] = {{'A', 1000}, {'B', 3200}, {'C', 1000}, {'D', 2500}};
    for (const auto& c : cases) {
        for (const bool high : {false, true}) {
            const MeterReading r =
                ComputeReading(MakeFrame('C', kHalfScale, c.letter, kHalfScale, high), {});
            EXPECT_EQ(r.current, c.expected) << c.letter << " high=" << high;
            EXPECT_EQ(r.highCurrent, high);
            EXPECT_TRUE(r.currentKnown);
        }
    }
    const MeterReading unknown = ComputeReading(MakeFrame('C', kHalfScale, 'E', kHalfScale), {});
    EXPECT_FALSE(unknown.currentKnown);
}

TEST(Reading, PolarityNeedsTwentyNineOfThirtyTwo) {
    // Both levels are 100 away from zero, so only the split changes. Three negatives leave 29
    // others and give '+', while four leave 28 and give '~'.
    const struct {
        int negatives;
        char mark;
    } cases[] = {{0, '+'}, {3, '+'}, {4, '~'}, {16, '~'}, {28, '~'}, {29, '-'}, {32, '-'}};
    for (const auto& c : cases) {
        const Frame f = MakeFrame('C', Levels(100, 1100, Split(c.negatives, 50, 150)), 'A',
                                  Levels(100, 1100, Split(c.negatives, 50, 150)));
        const MeterReading r = ComputeReading(f, {});
        EXPECT_EQ(r.voltageMark, c.mark) << c.negatives << " negative samples";
        EXPECT_EQ(r.currentMark, c.mark) << c.negatives << " negative samples";
    }
}

TEST(Reading, SignalAtZeroLevelIsZeroAndPositive) {
    const MeterReading r =
        ComputeReading(MakeFrame('C', Levels(100, 1100, Flat(100)), 'A', kHalfScale), {});
    // A sample equal to the zero level counts as not negative, so a zero reading is marked '+'.
    EXPECT_EQ(r.voltage, 0);
    EXPECT_EQ(r.voltageMark, '+');
}

TEST(Reading, DegenerateSpans) {
    // Reference equal to zero: span becomes 1, no division fault.
    const MeterReading flat =
        ComputeReading(MakeFrame('C', Levels(100, 100, Flat(101)), 'A', kHalfScale), {});
    // Each sample is one level above zero, giving an rms of 32, and a span of 1 leaves just the
    // product with the factor of range 'C'.
    EXPECT_EQ(flat.voltage, 32 * 5316);
    // Reference below zero: negative span, negative value.
    const MeterReading below =
        ComputeReading(MakeFrame('C', Levels(1100, 100, Flat(600)), 'A', kHalfScale), {});
    // The rms has no sign, so the minus comes from the span of -32000. The mark is found
    // separately, from the 32 samples below the zero level.
    EXPECT_EQ(below.voltage, -2658);
    EXPECT_EQ(below.voltageMark, '-');
}

// Span of 1 on 'H' needs 1010 * 250 * rms: far beyond 32 bits, so it saturates.
TEST(Reading, OverflowSaturatesToTheNearestBound) {
    // A single sample of 1 makes the block sums differ by 1, the smallest span possible without
    // the equal-levels case. The rms is 4095 * 32 = 131040, and on 'H' the product is 33087600000.
    const ChannelSamples spanPlusOne{Flat(0), Split(31, 0, 1), Flat(4095)};
    EXPECT_EQ(ComputeReading(MakeFrame('H', spanPlusOne, 'A', kHalfScale), {}).voltage, kMax);

    const ChannelSamples spanMinusOne{Split(31, 0, 1), Flat(0), Flat(4095)};
    EXPECT_EQ(ComputeReading(MakeFrame('H', spanMinusOne, 'A', kHalfScale), {}).voltage, kMin);

    // Calibration step: 'D' with span 1 gives 131040 * 10100 = 1323504000, whose product with the
    // factor needs more than 32 bits although the calibrated value fits.
    EXPECT_EQ(ComputeReading(MakeFrame('D', spanPlusOne, 'A', kHalfScale), Factors(1099)).voltage,
              1454530896);
    // The value is already at its bound before calibration, and a factor above 1000 must leave it
    // there instead of wrapping round.
    EXPECT_EQ(ComputeReading(MakeFrame('H', spanPlusOne, 'A', kHalfScale), Factors(1099)).voltage,
              kMax);
    EXPECT_EQ(ComputeReading(MakeFrame('H', spanMinusOne, 'A', kHalfScale), Factors(1099)).voltage,
              kMin);
}

TEST(Reading, CalibrationAppliesOnlyWhenValid) {
    const Frame f = MakeFrame('C', kHalfScale, 'D', kHalfScale);
    // With 1099 applied the voltage would be 2921 instead of 2658, so a table used by mistake
    // would show.
    CalibrationTable invalid = Factors(1099);
    invalid.valid = false;
    EXPECT_EQ(ComputeReading(f, invalid).voltage, 2658);
    EXPECT_EQ(ComputeReading(f, invalid).current, 2500);
    EXPECT_EQ(ComputeReading(f, Factors(1000)).voltage, 2658);

    CalibrationTable currentOnly = Factors(1000);
    // The current factors follow the eight voltage factors, so 'A' to 'D' are 8 to 11. 2500 * 950
    // / 1000 = 2375.
    currentOnly.factor[11] = 950;  // current range 'D'
    EXPECT_EQ(ComputeReading(f, currentOnly).current, 2375);
    EXPECT_EQ(ComputeReading(f, currentOnly).voltage, 2658);

    // An unknown voltage letter has no factor.
    EXPECT_EQ(ComputeReading(MakeFrame('Z', kHalfScale, 'A', kHalfScale), Factors(1099)).voltage,
              16000);
}

}  // namespace
