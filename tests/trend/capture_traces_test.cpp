// SPDX-License-Identifier: MIT
#include "trend/capture_traces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Millivolts on range D, and milliamperes on the high input's range C or no current value.
MeterReading Reading(std::int32_t millivolts, std::int32_t milliamperes, bool currentKnown = true) {
    MeterReading r;
    r.voltageLetter = 'D';
    r.voltage = millivolts;
    r.highCurrent = true;
    r.currentLetter = currentKnown ? 'C' : 'X';
    r.currentKnown = currentKnown;
    r.current = milliamperes;
    return r;
}

// A wobble that is not periodic in columns, so that every column has extremes of its own.
std::int32_t Wobble(std::int64_t i) {
    const auto x = static_cast<double>(i);
    return static_cast<std::int32_t>(12000 + 2000 * std::sin(x / 977.0)) +
           static_cast<std::int32_t>((i * 7919) % 37);
}

const TimeAxis kHours{3600000.0, "time (h)"};

std::size_t Points(const ChannelTrace& trace) {
    std::size_t n = 0;
    for (const TraceSegment& s : trace.segments) {
        n += s.points.size();
    }
    return n;
}

TEST(CaptureTraces, AShortCaptureIsReducedAsIfEveryFrameWereKept) {
    constexpr int kColumns = 100;
    constexpr std::int64_t kFrames = 1500;  // fewer than the buckets: one frame each
    CCaptureTraces capture(kColumns);
    std::vector<double> volts;
    for (std::int64_t i = 0; i < kFrames; ++i) {
        capture.Add(Reading(Wobble(i), 500));
        volts.push_back(Wobble(i) / 1000.0);
    }
    EXPECT_EQ(capture.SpanMs(), FrameTimeMs(kFrames - 1));
    CTraceReducer direct({0.0, static_cast<double>(capture.SpanMs()) / kHours.unitMs, kColumns,
                          std::numeric_limits<double>::infinity()});
    for (std::int64_t i = 0; i < kFrames; ++i) {
        direct.Add(static_cast<double>(FrameTimeMs(i)) / kHours.unitMs,
                   volts[static_cast<std::size_t>(i)]);
    }
    const ChannelTrace expected = TakeChannel(direct);
    const ChannelTrace got = capture.Traces(kHours).voltage;
    ASSERT_EQ(got.segments.size(), expected.segments.size());
    ASSERT_EQ(got.segments[0].points.size(), expected.segments[0].points.size());
    for (std::size_t k = 0; k < got.segments[0].points.size(); ++k) {
        EXPECT_DOUBLE_EQ(got.segments[0].points[k].x, expected.segments[0].points[k].x) << k;
        EXPECT_DOUBLE_EQ(got.segments[0].points[k].y, expected.segments[0].points[k].y) << k;
    }
}

TEST(CaptureTraces, ALongCaptureKeepsEveryColumnsExtremes) {
    constexpr int kColumns = 50;
    constexpr std::int64_t kFrames = 300000;  // 375 buckets' worth per column at the start
    constexpr std::int64_t kFramesPerColumn = kFrames / kColumns;
    // Flat but for a peak in the middle of each column and a dip after it, each its own size.
    const auto millivolts = [](std::int64_t i) {
        const std::int64_t column = i / kFramesPerColumn;
        const std::int64_t at = i % kFramesPerColumn;
        const auto size = static_cast<std::int32_t>(100 + column);
        return at == kFramesPerColumn / 2       ? 12000 + size
               : at == kFramesPerColumn * 3 / 4 ? 12000 - size
                                                : 12000;
    };
    CCaptureTraces capture(kColumns);
    for (std::int64_t i = 0; i < kFrames; ++i) {
        capture.Add(Reading(millivolts(i), 500));
    }
    const ChannelTrace trace = capture.Traces(kHours).voltage;
    ASSERT_EQ(trace.segments.size(), 1u);
    const std::vector<TracePoint>& points = trace.segments[0].points;
    // Two points a column, whatever the length of the capture: each column's peak and dip.
    ASSERT_EQ(points.size(), 2u * kColumns);
    for (std::size_t c = 0; c < kColumns; ++c) {
        EXPECT_DOUBLE_EQ(points[2 * c].y, (12000 + 100 + static_cast<double>(c)) / 1000.0) << c;
        EXPECT_DOUBLE_EQ(points[2 * c + 1].y, (12000 - 100 - static_cast<double>(c)) / 1000.0) << c;
        EXPECT_DOUBLE_EQ(
            points[2 * c].x,
            FrameTimeMs(static_cast<std::int64_t>(c) * kFramesPerColumn + kFramesPerColumn / 2) /
                kHours.unitMs)
            << c;
    }
    EXPECT_DOUBLE_EQ(trace.low, (12000 - 100 - kColumns + 1) / 1000.0);
    EXPECT_DOUBLE_EQ(trace.high, (12000 + 100 + kColumns - 1) / 1000.0);
}

TEST(CaptureTraces, MissingCurrentBreaksTheLineOnlyWhereAColumnHasNone) {
    constexpr int kColumns = 100;
    constexpr std::int64_t kFrames = 400000;
    CCaptureTraces capture(kColumns);
    for (std::int64_t i = 0; i < kFrames; ++i) {
        // One frame in nine without a current value, and none from 40 % to 45 % of the run.
        const bool quiet = i >= kFrames * 40 / 100 && i < kFrames * 45 / 100;
        capture.Add(Reading(12000, 500 + static_cast<std::int32_t>(i % 100), i % 9 != 8 && !quiet));
    }
    const TrendTraces traces = capture.Traces(kHours);
    EXPECT_EQ(traces.voltage.segments.size(), 1u);
    ASSERT_EQ(traces.current.segments.size(), 2u);
    const double spanX = static_cast<double>(capture.SpanMs()) / kHours.unitMs;
    EXPECT_NEAR(traces.current.segments[0].points.back().x, spanX * 0.40, spanX / kColumns);
    EXPECT_NEAR(traces.current.segments[1].points.front().x, spanX * 0.45, spanX / kColumns);
    EXPECT_LE(Points(traces.current), 2u * kColumns + 4);
}

// What --plot draws: a steady negative reading below zero, an alternating one at its RMS value.
TEST(CaptureTraces, EachValueIsDrawnWithTheSignOfItsMark) {
    const struct {
        char voltageMark;
        char currentMark;
        bool currentKnown;
        double volts;
        double amperes;  // NaN: no value, nothing drawn
    } frames[] = {
        {'+', '+', true, 0.027, 0.5},
        {'-', '-', true, -0.027, -0.5},
        {'~', '~', true, 0.027, 0.5},
        {'-', '~', false, -0.027, std::nan("")},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE((std::string{f.voltageMark, f.currentMark}));
        CCaptureTraces capture(10);
        for (int i = 0; i < 3; ++i) {
            MeterReading r = Reading(27, 500, f.currentKnown);
            r.voltageMark = f.voltageMark;
            r.currentMark = f.currentMark;
            capture.Add(r);
        }
        const TrendTraces traces = capture.Traces(kHours);
        ASSERT_TRUE(traces.voltage.any);
        EXPECT_DOUBLE_EQ(traces.voltage.low, f.volts);
        EXPECT_DOUBLE_EQ(traces.voltage.high, f.volts);
        EXPECT_DOUBLE_EQ(traces.voltage.segments.at(0).points.at(0).y, f.volts);
        EXPECT_EQ(traces.current.any, !std::isnan(f.amperes));
        if (traces.current.any) {
            EXPECT_DOUBLE_EQ(traces.current.low, f.amperes);
            EXPECT_DOUBLE_EQ(traces.current.high, f.amperes);
        }
    }
}

}  // namespace
