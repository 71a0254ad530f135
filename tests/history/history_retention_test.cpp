// SPDX-License-Identifier: MIT
// The retention: what is older than the days to keep goes when the writer starts, in many small
// transactions, and nothing younger goes with it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/history/history_fixture.h"

namespace {

using std::chrono::milliseconds;

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kNowMs = 1'798'848'000'000;

std::chrono::system_clock::time_point DaysBeforeNow(int days) {
    return std::chrono::system_clock::time_point(milliseconds(kNowMs - days * kDayMs));
}

// One run of `readings` readings from `days` before now, with a quiet spell in it.
void WriteRun(const std::string& path, int days, int readings) {
    CHistorySink sink(path, {});
    SessionDriver session(sink, DaysBeforeNow(days));
    session.Event(SessionEvent::kMeterQuiet);
    for (int i = 0; i < readings; ++i) {
        session.Reading();
    }
    session.Tick();
}

// The sink's writer has finished `prunes` deletions.
bool PrunedOnce(CHistorySink& sink) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sink.GetCounts().prunes < 1 && std::chrono::steady_clock::now() < deadline) {
        sink.Sync();
    }
    return sink.GetCounts().prunes >= 1;
}

struct Left {
    std::size_t readings, minutes, hours, events;
};

Left WhatIsLeft(const std::string& path) {
    CHistoryStore store;
    store.Open(path, CHistoryStore::Mode::kRead);
    constexpr std::int64_t kAll = std::numeric_limits<std::int64_t>::max() / 128;
    return {AllReadings(path).size(), store.ReadTier(0, kMinuteTier, 0, kAll).size(),
            store.ReadTier(0, kHourTier, 0, kAll).size(), store.ReadEvents(0, 0, kAll).size()};
}

struct RetentionCase {
    const char* name;
    int days;  // to keep
    std::size_t readings, events;
};

class RetentionTest : public ::testing::TestWithParam<RetentionCase> {};

// Runs 120, 60 and 1 day ago, of 30 readings each.
TEST_P(RetentionTest, OnlyWhatIsOlderThanTheDaysToKeepGoes) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    for (const int days : {120, 60, 1}) {
        WriteRun(path, days, 30);
    }
    {
        CHistorySink sink(path, {}, {GetParam().days, [] { return kNowMs; }});
        if (GetParam().days > 0) {
            ASSERT_TRUE(PrunedOnce(sink));
        } else {
            sink.Sync();
            EXPECT_EQ(sink.GetCounts().prunes, 0);
        }
    }
    const Left left = WhatIsLeft(path);
    EXPECT_EQ(left.readings, GetParam().readings);
    EXPECT_EQ(left.events, GetParam().events);
    // Each run lies within one minute.
    EXPECT_EQ(left.hours, GetParam().events);
    EXPECT_EQ(left.minutes, GetParam().events);
    const std::vector<StoredReading> rows = AllReadings(path);
    if (!rows.empty() && GetParam().days > 0) {
        EXPECT_GE(rows.front().utcMs, kNowMs - GetParam().days * kDayMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Days, RetentionTest,
                         ::testing::Values(RetentionCase{"KeepNinety", 90, 60, 2},
                                           RetentionCase{"KeepThirty", 30, 30, 1},
                                           RetentionCase{"KeepAYear", 365, 90, 3},
                                           RetentionCase{"KeepEverything", 0, 90, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A backlog many times one transaction's rows is deleted over several turns of the writer, while
// the readings of this run go on being written.
TEST(HistoryRetention, ABacklogGoesInSmallTransactionsBesideNewReadings) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    constexpr int kOld = CHistorySink::kPruneRows * CHistorySink::kPruneSlice * 2 + 123;
    WriteRun(path, 200, kOld);
    {
        CHistorySink sink(path, {}, {90, [] { return kNowMs; }});
        SessionDriver session(sink, DaysBeforeNow(0));
        for (int tick = 0; tick < 4; ++tick) {
            for (int i = 0; i < 6; ++i) {
                session.Reading();
            }
            session.Tick();
        }
        ASSERT_TRUE(PrunedOnce(sink));
        EXPECT_EQ(sink.GetCounts().prunes, 1);
    }
    const Left left = WhatIsLeft(path);
    EXPECT_EQ(left.readings, 24u);
    EXPECT_EQ(left.events, 0u);
    EXPECT_EQ(left.hours, 1u);
}

}  // namespace
