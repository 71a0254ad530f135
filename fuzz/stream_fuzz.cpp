// SPDX-License-Identifier: MIT
// Arbitrary line bytes through the assembler, the reading and every text, with any calibration
// table and separator taken from the input. Besides crashes and undefined behaviour it checks
// that chunked feeding equals byte-by-byte feeding and that every text has its fixed shape.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_require.h"
#include "meter/frame_assembler.h"
#include "meter/reading.h"
#include "meter/reading_text.h"

namespace {

// Input layout: separator, flags, 12 little-endian 32-bit factors, then the line bytes.
constexpr std::size_t kHeaderSize = 2 + 4 * kCalibrationFactorCount;

std::string Printf(const char* format, long long a, char sep, long long b, long long c) {
    char text[96];
    // The separator may be a zero byte, so the length comes from snprintf, not from the text.
    const int n = std::snprintf(text, sizeof text, format, a, sep, b, c);
    return std::string(text, static_cast<std::size_t>(n));
}

// The value texts as the printf formats of the window define them.
std::string ExpectedVoltage(std::int32_t v, char sep) {
    if (v < 1000) {
        return Printf("%lld mV", v, sep, 0, 0);
    }
    if (v < 10000) {
        return Printf("%lld%c%lld%lld V", (v / 10) / 100, sep, ((v / 10) % 100) / 10,
                      (v / 10) % 10);
    }
    if (v < 100000) {
        return Printf("%lld%c%lld V", (v / 100) / 10, sep, (v / 100) % 10, 0);
    }
    return Printf("%lld V", v / 1000, sep, 0, 0);
}

std::string ExpectedCurrentMagnitude(long long i, bool high, char letter, char sep) {
    const bool fine = letter == 'A' || letter == 'B';
    if (high && fine) {
        return Printf("%lld%c%lld mA", i / 10, sep, i % 10, 0);
    }
    if (high) {
        return Printf("%lld%c%lld%lld A", (i / 10) / 100, sep, ((i / 10) % 100) / 10,
                      (i / 10) % 10);
    }
    if (fine) {
        return Printf("%lld%c%lld%lld mA", i / 100, sep, (i % 100) / 10, i % 10);
    }
    if (letter == 'C') {
        return Printf("%lld%c%lld mA", i / 10, sep, i % 10, 0);
    }
    return Printf("%lld mA", i / 10, sep, 0, 0);
}

std::string ExpectedCurrent(std::int32_t value, bool high, char letter, char sep) {
    if (letter < 'A' || letter > 'D') {
        return kNoCurrentValueText;
    }
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    return (value < 0 ? "-" : "") + ExpectedCurrentMagnitude(magnitude, high, letter, sep);
}

bool IsMark(char c) {
    return c == '+' || c == '-' || c == '~';
}

struct FrameLog {
    std::vector<Frame> frames;
    void Take(const Frame& f) { frames.push_back(f); }
};

void CheckFrame(const Frame& frame, const CalibrationTable& calibration, char sep) {
    const MeterReading r = ComputeReading(frame, calibration);
    Require(IsMark(r.voltageMark) && IsMark(r.currentMark), "polarity mark");
    Require(r.voltageLetter == static_cast<char>(frame[FramePos::kVoltageLetter]), "letter");
    Require(r.highCurrent == (frame[FramePos::kCurrentInput] == kHighCurrentInputByte), "input");
    Require(r.currentKnown == (r.currentLetter >= 'A' && r.currentLetter <= 'D'), "known");

    const std::string v = FormatVoltage(r.voltage, sep);
    Require(v == ExpectedVoltage(r.voltage, sep), "voltage text");
    const std::string c = FormatCurrent(r.current, r.highCurrent, r.currentLetter, sep);
    Require(c == ExpectedCurrent(r.current, r.highCurrent, r.currentLetter, sep), "current text");

    const ReadingTexts texts = BuildReadingTexts(r, sep);
    Require(texts.ranges == std::string{r.voltageLetter, ' ', r.currentLetter}, "ranges text");
    Require(texts.voltageDisplay == r.voltageMark + v, "voltage display");
    const std::string shownCurrent = r.currentKnown ? c : std::string(kNoCurrentValueText);
    Require(texts.currentDisplay == r.currentMark + shownCurrent, "current display");
    Require(texts.recordLine == BuildRecordLine(r.voltageMark, v, r.currentMark, shownCurrent),
            "record line");
    Require(texts.recordLine == std::string{r.voltageMark, ' '} + v + " \t " + r.currentMark + ' ' +
                                    shownCurrent + '\n',
            "record line layout");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) {
        return 0;
    }
    const char sep = static_cast<char>(data[0]);
    const std::uint8_t flags = data[1];
    CalibrationTable calibration;
    calibration.valid = (flags & 1) != 0;
    for (int k = 0; k < kCalibrationFactorCount; ++k) {
        std::uint32_t raw = 0;
        for (int b = 0; b < 4; ++b) {
            raw |= static_cast<std::uint32_t>(data[2 + 4 * k + b]) << (8 * b);
        }
        calibration.factor[k] = static_cast<std::int32_t>(raw);
    }
    const std::uint8_t* line = data + kHeaderSize;
    const std::size_t lineSize = size - kHeaderSize;

    // One byte at a time, as the first reference.
    FrameLog single;
    CFrameAssembler one([&single](const Frame& f) { single.Take(f); });
    for (std::size_t k = 0; k < lineSize; ++k) {
        one.FeedByte(line[k]);
        Require(one.WriteIndex() >= 0 && one.WriteIndex() < kFrameSize, "write index");
    }

    // In reads of varying size, up to the port's 950 bytes, as the poll cycle feeds it.
    FrameLog chunked;
    CFrameAssembler many([&chunked](const Frame& f) { chunked.Take(f); });
    std::size_t at = 0;
    std::size_t step = 1 + (flags >> 1);
    while (at < lineSize) {
        const std::size_t n = std::min(step, lineSize - at);
        many.FeedBytes(line + at, n);
        at += n;
        step = 1 + (step * 7 + 13) % 950;
    }
    Require(many.WriteIndex() == one.WriteIndex(), "chunked index");
    Require(chunked.frames == single.frames, "chunked frames");

    // A frame is the 393 bytes after the last sync, with no sync among them.
    std::size_t expected = 0;
    int run = 0;
    for (std::size_t k = 0; k < lineSize; ++k) {
        run = line[k] == kSyncByte ? 0 : run + 1;
        if (run == kFrameSize) {
            Require(expected < single.frames.size(), "frame missing");
            Require(std::memcmp(single.frames[expected].data(), line + k + 1 - kFrameSize,
                                kFrameSize) == 0,
                    "frame content");
            ++expected;
            run = 0;
        }
    }
    Require(expected == single.frames.size(), "frame count");

    for (const Frame& f : single.frames) {
        CheckFrame(f, calibration, sep);
    }
    return 0;
}
