// SPDX-License-Identifier: MIT
// Reading ranges back, as the trend window and the decoder will: readings between two times for
// a meter, and the summaries of long ranges, which agree with the readings they summarise.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "tests/history/history_fixture.h"

namespace {

constexpr std::int64_t kStart = 1'798'848'000'000;  // 2027-01-02T00:00:00Z
constexpr std::int64_t kStep = 205;

// Three hours of two meters, 5 readings a second each, in batches of a status tick; a gap of ten
// minutes in the second hour, told by an event; a write a minute.
class HistoryRead : public ::testing::Test {
  protected:
    void SetUp() override {
        CHistoryStore store;
        ASSERT_TRUE(store.Open(path).ok());
        std::vector<HistoryBatch> batches(2);
        batches[0].meter = {"left", "/dev/ttyUSB0"};
        batches[1].meter = {"right", "/dev/ttyUSB1"};
        bool quietTold = false;
        for (std::int64_t at = kStart; at < kStart + 3 * kHourTier; at += kStep) {
            const bool inGap = at >= kStart + 90 * std::int64_t{60'000} &&
                               at < kStart + 100 * std::int64_t{60'000};
            if (!inGap) {
                const auto mv = static_cast<std::int32_t>(10'000 + (at - kStart) / 1000 % 977);
                batches[0].readings.push_back({at, at, ReadingOf(mv), false});
                batches[1].readings.push_back({at + 7, at + 7, ReadingOf(mv + 1), true});
            }
            if (inGap && !quietTold) {
                batches[0].events.push_back({at, at, SessionEvent::kMeterQuiet, {}});
                quietTold = true;
            }
            if ((at - kStart) % 60'000 < kStep) {
                ASSERT_TRUE(store.Write(batches).ok());
                batches[0].readings.clear();
                batches[0].events.clear();
                batches[1].readings.clear();
            }
        }
        ASSERT_TRUE(store.Write(batches).ok());
        ASSERT_TRUE(store_.Open(path, CHistoryStore::Mode::kRead).ok());
        left_ = store_.Meters().at(0).id;
    }

    std::vector<StoredReading> Between(int meter, std::int64_t from, std::int64_t to) {
        std::vector<StoredReading> rows;
        EXPECT_TRUE(store_
                        .ReadReadings(meter, from, to,
                                      [&](const StoredReading& row) {
                                          rows.push_back(row);
                                          return true;
                                      })
                        .ok());
        return rows;
    }

    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    CHistoryStore store_;
    int left_ = 0;
};

TEST_F(HistoryRead, ReadingsBetweenTwoTimesForAMeter) {
    const auto rows = Between(left_, kStart + 60'000, kStart + 61'000);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_GE(rows.front().timeMs, kStart + 60'000);
    EXPECT_LE(rows.back().timeMs, kStart + 61'000);
    for (const StoredReading& row : rows) {
        EXPECT_EQ(row.meter, left_);
        EXPECT_FALSE(row.calibrated);
    }
    EXPECT_EQ(Between(0, kStart + 60'000, kStart + 61'000).size(), 10u) << "both meters";
    EXPECT_TRUE(
        Between(left_, kStart + 91 * std::int64_t{60'000}, kStart + 99 * std::int64_t{60'000})
            .empty())
        << "the gap";

    int visited = 0;
    store_.ReadReadings(left_, 0, std::numeric_limits<std::int64_t>::max(),
                        [&](const StoredReading&) { return ++visited < 3; });
    EXPECT_EQ(visited, 3) << "a visitor that says stop is not called again";

    const auto span = store_.TimeSpan(left_);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->first, kStart);
    EXPECT_EQ(span->second,
              Between(left_, 0, std::numeric_limits<std::int64_t>::max()).back().timeMs);
    const auto both = store_.TimeSpan(0);
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->second, span->second + 7);

    const auto events = store_.ReadEvents(left_, kStart + 80 * std::int64_t{60'000},
                                          kStart + 95 * std::int64_t{60'000});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, "meter_quiet");
    EXPECT_TRUE(store_.ReadEvents(left_, kStart, kStart + 60'000).empty());
}

TEST_F(HistoryRead, SummariesAgreeWithTheReadingsTheySummarise) {
    for (const std::int64_t span : kTierSpans) {
        const std::int64_t from =
            kStart + 85 * std::int64_t{60'000} + 30'000;  // inside a bucket of each span
        const std::int64_t to = kStart + 150 * std::int64_t{60'000};
        const auto tiers = store_.ReadTier(left_, span, from, to);
        ASSERT_FALSE(tiers.empty());
        EXPECT_LE(tiers.front().startMs, from) << "the bucket that reaches into the range";
        EXPECT_GT(tiers.front().startMs + span, from);
        for (const TierRow& row : tiers) {
            const auto rows = Between(left_, row.startMs, row.startMs + span - 1);
            ASSERT_EQ(row.voltage.count, static_cast<std::int64_t>(rows.size())) << row.startMs;
            if (rows.empty()) {
                continue;
            }
            std::int64_t lowest = rows[0].reading.voltage, highest = lowest, sum = 0;
            for (const StoredReading& r : rows) {
                lowest = std::min<std::int64_t>(lowest, r.reading.voltage);
                highest = std::max<std::int64_t>(highest, r.reading.voltage);
                sum += r.reading.voltage;
            }
            EXPECT_EQ(row.voltage.min, lowest);
            EXPECT_EQ(row.voltage.max, highest);
            EXPECT_EQ(row.voltage.sum, sum);
            EXPECT_EQ(row.current.count, row.voltage.count);
        }
    }
    // The gap's minutes have no summary rows; every hour has one.
    EXPECT_TRUE(store_
                    .ReadTier(left_, kMinuteTier, kStart + 91 * std::int64_t{60'000},
                              kStart + 99 * std::int64_t{60'000})
                    .empty());
    EXPECT_EQ(store_.ReadTier(0, kHourTier, kStart, kStart + 3 * kHourTier - 1).size(), 6u);
}

}  // namespace
