// SPDX-License-Identifier: MIT
#include "tools/frame_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "meter/frame_assembler.h"
#include "meter/reading.h"

namespace {

// Tests the frame encoder by reading its output back: a target goes through EncodeFrame, and
// ComputeReading with a default calibration table has to give the same letters, values and marks.
// Targets that a range cannot show must give the nearest value and clear the exact flag. The last
// test sends an encoded frame through the assembler byte by byte, as it would arrive on the wire.
constexpr SignalKind kPos = SignalKind::kSteadyPositive;
constexpr SignalKind kNeg = SignalKind::kSteadyNegative;
constexpr SignalKind kAc = SignalKind::kAlternating;

struct RoundTrip {
    char voltageLetter;
    std::int32_t voltage;
    SignalKind voltageKind;
    char currentLetter;
    bool highCurrent;
    std::int32_t current;
    SignalKind currentKind;
};

// Both channels are checked from one frame, so a target has to be reachable in both for `exact` to
// hold.
void ExpectReadsBack(const FrameTarget& t) {
    const EncodedFrame e = EncodeFrame(t);
    EXPECT_TRUE(e.exact);
    const MeterReading r = ComputeReading(e.frame, CalibrationTable{});
    EXPECT_EQ(r.voltageLetter, t.voltage.letter);
    EXPECT_EQ(r.voltage, t.voltage.value);
    EXPECT_EQ(r.voltageMark, MarkOf(t.voltage.kind));
    EXPECT_EQ(r.currentLetter, t.current.letter);
    EXPECT_EQ(r.highCurrent, t.highCurrent);
    EXPECT_EQ(r.currentMark, MarkOf(t.current.kind));
    // A letter without a known current range gives no value to compare. For such rows only the
    // letter, the high-current flag and the mark are checked.
    if (r.currentKnown) {
        EXPECT_EQ(r.current, t.current.value);
    }
    // The sync byte inside a frame would cut it short on the wire.
    EXPECT_EQ(std::count(e.frame.begin(), e.frame.end(), kSyncByte), 0);
}

TEST(FrameEncoderTest, EveryRangeKindAndInputReadsBackExactly) {
    // Each value has to be one its range can show exactly. E moves in steps of 25, so 199975 is
    // 7999 steps, and H in steps of 250, so 1000000 is 4000 steps. The rows with 0 show that the
    // mark survives when there is no amount to carry it.
    const RoundTrip cases[] = {
        {'A', 0, kPos, 'A', false, 0, kPos},
        {'A', 150, kAc, 'A', true, 200, kAc},
        {'B', 1, kPos, 'B', false, 1, kNeg},
        {'B', 1999, kNeg, 'B', true, 6399, kPos},
        {'C', 2658, kPos, 'C', false, 42, kAc},
        {'C', 12000, kAc, 'C', true, 1999, kNeg},
        {'D', 20000, kNeg, 'D', false, 4999, kAc},
        {'D', 7, kAc, 'D', true, 0, kNeg},
        {'E', 25, kPos, 'A', false, 1, kPos},
        {'E', 199975, kNeg, 'A', true, 3, kAc},
        {'F', 32, kAc, 'B', false, 17, kPos},
        {'F', 640000, kPos, 'B', true, 6400, kNeg},
        {'G', 100, kNeg, 'C', false, 65, kAc},
        {'G', 1000000, kAc, 'C', true, 2000, kPos},
        {'H', 250, kPos, 'D', false, 5000, kNeg},
        {'H', 1000000, kNeg, 'D', true, 123, kAc},
        {'C', 0, kNeg, 'A', false, 0, kAc},
        {'C', 0, kAc, 'A', false, 0, kNeg},
        // Unknown letters: the bare rms number for voltage, no value for current.
        {'Z', 16000, kPos, 'X', false, 0, kPos},
        {'Q', 10, kAc, 'E', true, 500, kAc},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.voltageLetter << c.voltage << " " << c.currentLetter << c.current);
        ExpectReadsBack({{c.voltageLetter, c.voltage, c.voltageKind},
                         {c.currentLetter, c.current, c.currentKind},
                         c.highCurrent});
    }
}

TEST(FrameEncoderTest, SweepOfValuesReadsBackInEveryKind) {
    for (SignalKind kind : {kPos, kNeg, kAc}) {
        // The odd step makes even and odd values alternate, so the high-current flag switches each
        // time: 7 gives a current of 2 with the flag off, 14 gives 4 with it on.
        for (std::int32_t value = 0; value <= 6000; value += 7) {
            SCOPED_TRACE(testing::Message() << MarkOf(kind) << value);
            ExpectReadsBack({{'C', value, kind}, {'A', value / 3, kind}, value % 2 == 0});
            // Stops at the first bad value; otherwise one mistake could repeat its messages for
            // hundreds of values.
            if (HasFailure()) {
                return;
            }
        }
    }
}

struct OutOfReach {
    ChannelTarget voltage;
    std::int32_t shown;
};

TEST(FrameEncoderTest, ValueOutOfReachGivesTheNearestShownOne) {
    // 37 is 12 away from 25 and 13 from 50, so it goes down; 38 is the other way round and goes
    // up. A negative target ends at 0, since the sign is carried by the kind and not by the value.
    const OutOfReach cases[] = {
        {{'H', 1001, kPos}, 1000},  // H shows steps of 250
        {{'E', 37, kNeg}, 25},      // E shows steps of 25
        {{'E', 38, kAc}, 50},
        {{'Z', 3, kAc}, 10},  // an alternating block cannot deviate by less than that
        {{'C', -40, kPos}, 0},
    };
    for (const OutOfReach& c : cases) {
        SCOPED_TRACE(testing::Message() << c.voltage.letter << c.voltage.value);
        // The current of 100 is within reach, so the voltage alone clears the flag, and the last
        // check shows that its miss does not disturb the current.
        const EncodedFrame e = EncodeFrame({c.voltage, {'A', 100, kPos}, false});
        EXPECT_FALSE(e.exact);
        EXPECT_EQ(e.voltage, c.shown);
        const MeterReading r = ComputeReading(e.frame, CalibrationTable{});
        EXPECT_EQ(r.voltage, c.shown);
        EXPECT_EQ(r.voltageMark, MarkOf(c.voltage.kind));
        EXPECT_EQ(r.current, 100);
    }
}

TEST(FrameEncoderTest, FrameAfterSyncByteIsAssembledAsItWasBuilt) {
    const EncodedFrame e = EncodeFrame({{'D', 12345, kAc}, {'B', 321, kNeg}, true});
    std::vector<Frame> frames;
    CFrameAssembler assembler([&](const Frame& f) { frames.push_back(f); });
    // Sending the frame twice shows that the assembler is ready for the next sync byte straight
    // after a complete frame.
    for (int n = 0; n < 2; ++n) {
        assembler.FeedByte(kSyncByte);
        for (std::uint8_t b : e.frame) {
            assembler.FeedByte(b);
        }
    }
    // An ASSERT, because the lines below index the vector and must not run when a frame is
    // missing.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], e.frame);
    EXPECT_EQ(frames[1], e.frame);
}

}  // namespace
