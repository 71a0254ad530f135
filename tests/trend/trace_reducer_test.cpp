// SPDX-License-Identifier: MIT
#include "trend/trace_reducer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "trend/trend_history.h"

namespace {

TEST(TraceReducer, KeepsEachColumnsExtremesInTheirOrder) {
    // 10,000 samples on 100 columns: a saw tooth whose every column holds -1 .. 1.
    CTraceReducer reducer({0.0, 100.0, 100, 1.0});
    for (int i = 0; i < 10000; ++i) {
        const double x = i / 100.0;
        const int phase = i % 100;
        reducer.Add(x, phase < 50 ? -1.0 + phase / 25.0 : 3.0 - phase / 25.0);
    }
    const std::vector<TraceSegment> segments = reducer.Take();
    ASSERT_EQ(segments.size(), 1u);
    const std::vector<TracePoint>& s = segments.front().points;
    EXPECT_LE(s.size(), 200u);
    // Every column kept its lowest (-1, first) and highest (near 1, mid-column) value, in order.
    for (std::size_t column = 0; column < 100; ++column) {
        const TracePoint& low = s[2 * column];
        const TracePoint& high = s[2 * column + 1];
        EXPECT_DOUBLE_EQ(low.y, -1.0) << column;
        EXPECT_GT(high.y, 0.95) << column;
        EXPECT_LT(low.x, high.x) << column;
        EXPECT_EQ(std::floor(low.x), static_cast<double>(column));
    }
}

TEST(TraceReducer, NeverJoinsAcrossAGapAMissingValueOrAClockSetBack) {
    // Over x 0 to 20, columns 0.01 wide unless the case says otherwise.
    const struct {
        const char* name;
        std::vector<TracePoint> samples;
        std::vector<std::size_t> segmentSizes;
        int columns = 2000;
    } cases[] = {
        {"steady", {{0, 1}, {1, 2}, {2, 3}}, {3}},
        {"gap longer than allowed", {{0, 1}, {1, 2}, {3.5, 3}, {4, 4}}, {2, 2}},
        {"gap exactly allowed", {{0, 1}, {2, 2}}, {2}},
        {"no value", {{0, 1}, {1, NAN}, {2, 3}, {3, 4}}, {1, 2}},
        {"clock set back", {{5, 1}, {6, 2}, {4, 3}, {5, 4}}, {2, 2}},
        {"lone reading between gaps", {{0, 1}, {5, 2}, {10, 3}}, {1, 1, 1}},
        // Columns 10 wide: what is missing hides between values in the same column...
        {"no value inside a column", {{0, 1}, {0.5, NAN}, {1, 3}, {1.5, NAN}, {2, 4}}, {2}, 2},
        // ...or in the columns of the values on either side...
        {"no value beside a column", {{9, 1}, {9.5, NAN}, {10.5, NAN}, {11, 3}}, {2}, 2},
        // ...but not where a whole column has none.
        {"a column without a value", {{9, 1}, {10, NAN}, {15, NAN}, {20, 3}}, {1, 1}, 4},
        {"no value at the start", {{0, NAN}, {1, 1}, {2, 2}}, {2}, 2},
    };
    for (const auto& c : cases) {
        CTraceReducer reducer({0.0, 20.0, c.columns, 2.0});
        for (const TracePoint& p : c.samples) {
            reducer.Add(p.x, p.y);
        }
        std::vector<std::size_t> sizes;
        for (const TraceSegment& segment : reducer.Take()) {
            const std::vector<TracePoint>& s = segment.points;
            sizes.push_back(s.size());
            for (std::size_t i = 1; i < s.size(); ++i) {
                EXPECT_LE(s[i].x - s[i - 1].x, 2.0) << c.name;
                EXPECT_GE(s[i].x, s[i - 1].x) << c.name;
            }
        }
        EXPECT_EQ(sizes, c.segmentSizes) << c.name;
    }
}

TEST(TraceReducer, TheSampleBeforeTheViewCarriesTheLineToItsEdge) {
    CTraceReducer reducer({10.0, 20.0, 10, 2.0});
    reducer.Add(5.0, 7.0);  // long before, and cut off by a gap
    reducer.Add(9.0, 1.0);
    reducer.Add(9.5, 2.0);
    reducer.Add(10.5, 3.0);
    const std::vector<TraceSegment> segments = reducer.Take();
    ASSERT_EQ(segments.size(), 1u);
    ASSERT_EQ(segments[0].points.size(), 2u);
    EXPECT_DOUBLE_EQ(segments[0].points[0].x, 9.5);
    EXPECT_DOUBLE_EQ(segments[0].points[1].x, 10.5);
    // Only what is in view sets the value range.
    EXPECT_TRUE(reducer.Any());
    EXPECT_DOUBLE_EQ(reducer.Low(), 3.0);
    EXPECT_DOUBLE_EQ(reducer.High(), 3.0);
}

// Every third sample without a value: on columns wider than the break it cannot be seen, and the
// line goes on instead of falling apart into dots; on finer columns it breaks at each.
TEST(TraceReducer, AMissingValueBreaksTheLineWhereTheBreakIsWiderThanAColumn) {
    for (const auto& [columns, segments] : {std::pair{10, 1u}, std::pair{1000, 100u}}) {
        CTraceReducer reducer({0.0, 300.0, columns, 2.0});
        for (int i = 0; i < 300; ++i) {
            reducer.Add(i, i % 3 == 2 ? NAN : 1.0);
        }
        EXPECT_EQ(reducer.Take().size(), segments) << columns;
    }
}

// A gap whose start has scrolled past the left edge: the sample before the view is cut off by it,
// not joined to the first one inside.
TEST(TraceReducer, AGapAtTheLeftEdgeStaysOpen) {
    CTraceReducer reducer({10.0, 20.0, 10, 2.0});
    reducer.Add(4.0, 5.0);  // before the view, then quiet until 12
    reducer.Add(12.0, 1.0);
    reducer.Add(12.5, 1.0);
    const std::vector<TraceSegment> segments = reducer.Take();
    ASSERT_EQ(segments.size(), 1u);
    for (const TracePoint& p : segments[0].points) {
        EXPECT_GE(p.x, 12.0);
    }
}

TEST(TraceReducer, EachColumnKeepsItsRangeAndMeanForABand) {
    CTraceReducer reducer({0.0, 4.0, 2, 1.0});
    for (const TracePoint& p :
         {TracePoint{0.5, 1.0}, {1.0, 3.0}, {1.5, 2.0}, {2.5, 10.0}, TracePoint{3.0, 20.0}}) {
        reducer.Add(p.x, p.y);
    }
    const std::vector<TraceSegment> segments = reducer.Take();
    ASSERT_EQ(segments.size(), 1u);
    ASSERT_EQ(segments[0].columns.size(), 2u);
    const TraceColumn& first = segments[0].columns[0];
    EXPECT_DOUBLE_EQ(first.x, 1.0);
    EXPECT_DOUBLE_EQ(first.low, 1.0);
    EXPECT_DOUBLE_EQ(first.high, 3.0);
    EXPECT_DOUBLE_EQ(first.mean, 2.0);
    const TraceColumn& second = segments[0].columns[1];
    EXPECT_DOUBLE_EQ(second.x, 2.75);
    EXPECT_DOUBLE_EQ(second.mean, 15.0);
}

TEST(TrendHistory, KeepsTheNewestAndCountsEveryOne) {
    CTrendHistory history(3);
    EXPECT_EQ(history.Size(), 0u);
    for (std::int32_t i = 1; i <= 5; ++i) {
        MeterReading r;
        r.voltage = i;
        history.Add(std::int64_t{100} * i, std::int64_t{7} * i, r);
    }
    EXPECT_EQ(history.Size(), 3u);
    EXPECT_EQ(history.Added(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(history.At(i).reading.voltage, static_cast<int>(i) + 3);
        EXPECT_EQ(history.At(i).timeMs, static_cast<std::int64_t>(i + 3) * 100);
        EXPECT_EQ(history.At(i).monotonicMs, static_cast<std::int64_t>(i + 3) * 7);
    }
    // Sample numbers from 0: 0 and 1 are gone, 2 is the oldest kept, 5 is yet to come.
    EXPECT_EQ(history.IndexOf(0), 0u);
    EXPECT_EQ(history.IndexOf(2), 0u);
    EXPECT_EQ(history.IndexOf(4), 2u);
    EXPECT_EQ(history.IndexOf(5), 3u);
    EXPECT_EQ(CTrendHistory().Capacity(), kTrendHistoryCapacity);
}

}  // namespace
