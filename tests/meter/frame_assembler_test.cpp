// SPDX-License-Identifier: MIT
#include "meter/frame_assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/case_name.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame body whose byte k is 1 + k % 100 with a distinct first byte: never a sync byte.
Bytes Body(std::uint8_t first) {
    Bytes b(kFrameSize);
    for (int k = 0; k < kFrameSize; ++k) {
        b[k] = static_cast<std::uint8_t>(1 + k % 100);
    }
    b[0] = first;
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

const Bytes kSync{kSyncByte};

std::vector<Bytes> FramesOf(const Bytes& stream, std::size_t chunk) {
    std::vector<Bytes> frames;
    CFrameAssembler assembler([&](const Frame& f) { frames.emplace_back(f.begin(), f.end()); });
    // Feed in chunks: the assembler must keep its state between polls. Single bytes go through
    // FeedByte, larger chunks through FeedBytes.
    for (std::size_t start = 0; start < stream.size(); start += chunk) {
        const std::size_t n = std::min(stream.size() - start, chunk);
        if (chunk == 1) {
            assembler.FeedByte(stream[start]);
        } else {
            assembler.FeedBytes(stream.data() + start, n);
        }
    }
    return frames;
}

struct FramingCase {
    const char* name;
    Bytes stream;
    std::vector<Bytes> frames;
};

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, YieldsExactlyTheExpectedFramesWhateverTheChunking) {
    const FramingCase& c = GetParam();
    // Runs that end inside a frame, at its end, just past it, and all at once.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{kFrameSize},
          std::size_t{kFrameSize + 1}, c.stream.size() + 1}) {
        EXPECT_EQ(FramesOf(c.stream, chunk), c.frames) << "chunk " << chunk;
    }
}

Bytes Truncated(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FramingTest,
    ::testing::Values(
        FramingCase{"SyncThenFrame", Concat({kSync, Body('A')}), {Body('A')}},
        FramingCase{
            "BackToBack", Concat({kSync, Body('A'), kSync, Body('B')}), {Body('A'), Body('B')}},
        FramingCase{"NoSyncAfterStartUp", Body('C'), {Body('C')}},
        FramingCase{"SyncInsideDiscardsPartial",
                    Concat({kSync, Truncated(Body('A'), 200), kSync, Body('B')}),
                    {Body('B')}},
        FramingCase{"JunkBeforeSyncDiscarded",
                    Concat({kSync, Body('A'), Bytes(17, 0x05), kSync, Body('B')}),
                    {Body('A'), Body('B')}},
        // The sync byte in the 393rd place after a sync restarts instead of completing.
        FramingCase{"SyncAtLastPositionYieldsNoFrame",
                    Concat({kSync, Truncated(Body('A'), kFrameSize - 1), kSync}),
                    {}},
        FramingCase{"PartialAtEnd", Concat({kSync, Truncated(Body('A'), 392)}), {}}),
    CaseName());

TEST(FrameAssembler, ResetDropsThePartialFrame) {
    int frames = 0;
    CFrameAssembler assembler([&](const Frame&) { ++frames; });
    for (int i = 0; i < 100; ++i) {
        assembler.FeedByte(0x11);
    }
    assembler.Reset();
    EXPECT_EQ(assembler.WriteIndex(), 0);
    for (int i = 0; i < kFrameSize - 100; ++i) {
        assembler.FeedByte(0x11);
    }
    EXPECT_EQ(frames, 0);
}

}  // namespace
