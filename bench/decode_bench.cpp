// SPDX-License-Identifier: MIT
// Frames per second through the whole decoding path: bytes, frame, reading, texts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "meter/frame_assembler.h"
#include "meter/reading.h"
#include "meter/reading_text.h"

namespace {

void PutBlock(Frame& frame, int blockStart, int even, int odd) {
    for (int i = 0; i < kSamplesPerBlock; ++i) {
        SetSampleAt(frame, blockStart, i, (i % 2 == 0) ? even : odd);
    }
}

// One sync byte and one frame: 2.65 V DC on range 'C', 2.00 mA AC on range 'A'.
std::vector<std::uint8_t> SampleWireFrame() {
    Frame frame{};
    frame[FramePos::kVoltageLetter] = 'C';
    frame[FramePos::kCurrentLetter] = 'A';
    PutBlock(frame, FramePos::kVoltageZero, 100, 100);
    PutBlock(frame, FramePos::kVoltageReference, 1100, 1100);
    PutBlock(frame, FramePos::kVoltageSignal, 600, 600);
    PutBlock(frame, FramePos::kCurrentZero, 100, 100);
    PutBlock(frame, FramePos::kCurrentReference, 1100, 1100);
    PutBlock(frame, FramePos::kCurrentSignal, 0, 200);
    std::vector<std::uint8_t> wire(1 + kFrameSize, kSyncByte);
    std::copy(frame.begin(), frame.end(), wire.begin() + 1);
    return wire;
}

// Bytes to texts for one frame per iteration; `feed` hands the wire bytes to the assembler.
template <typename Feed>
void DecodeFrames(benchmark::State& state, Feed feed) {
    const std::vector<std::uint8_t> wire = SampleWireFrame();
    const CalibrationTable calibration;
    std::size_t textBytes = 0;
    CFrameAssembler assembler([&](const Frame& frame) {
        const ReadingTexts texts = BuildReadingTexts(ComputeReading(frame, calibration), '.');
        textBytes += texts.recordLine.size() + texts.voltageDisplay.size();
    });
    for (auto _ : state) {
        feed(assembler, wire);
    }
    benchmark::DoNotOptimize(textBytes);
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Byte by byte, as the poll cycle feeds what the port read.
void BM_DecodeFrames(benchmark::State& state) {
    DecodeFrames(state, [](CFrameAssembler& assembler, const std::vector<std::uint8_t>& wire) {
        for (const std::uint8_t b : wire) {
            assembler.FeedByte(b);
        }
    });
}
BENCHMARK(BM_DecodeFrames);

// The same path with the whole read handed over at once.
void BM_DecodeFramesBatched(benchmark::State& state) {
    DecodeFrames(state, [](CFrameAssembler& assembler, const std::vector<std::uint8_t>& wire) {
        assembler.FeedBytes(wire.data(), wire.size());
    });
}
BENCHMARK(BM_DecodeFramesBatched);

// The parts of the path, to see where the time goes.
void BM_AssembleOnly(benchmark::State& state) {
    const std::vector<std::uint8_t> wire = SampleWireFrame();
    long frames = 0;
    CFrameAssembler assembler([&](const Frame&) { ++frames; });
    for (auto _ : state) {
        for (const std::uint8_t b : wire) {
            assembler.FeedByte(b);
        }
    }
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_AssembleOnly);

// The same through FeedBytes, which copies the run up to a sync byte or the frame's end at once.
void BM_AssembleOnlyBatched(benchmark::State& state) {
    const std::vector<std::uint8_t> wire = SampleWireFrame();
    long frames = 0;
    CFrameAssembler assembler([&](const Frame&) { ++frames; });
    for (auto _ : state) {
        assembler.FeedBytes(wire.data(), wire.size());
    }
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_AssembleOnlyBatched);

void BM_ComputeReadingOnly(benchmark::State& state) {
    const std::vector<std::uint8_t> wire = SampleWireFrame();
    Frame frame;
    std::copy(wire.begin() + 1, wire.end(), frame.begin());
    const CalibrationTable calibration;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeReading(frame, calibration));
    }
}
BENCHMARK(BM_ComputeReadingOnly);

void BM_TextsOnly(benchmark::State& state) {
    const std::vector<std::uint8_t> wire = SampleWireFrame();
    Frame frame;
    std::copy(wire.begin() + 1, wire.end(), frame.begin());
    const MeterReading reading = ComputeReading(frame, CalibrationTable{});
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildReadingTexts(reading, '.'));
    }
}
BENCHMARK(BM_TextsOnly);

}  // namespace

BENCHMARK_MAIN();
