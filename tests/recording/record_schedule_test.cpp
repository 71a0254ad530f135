// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "recording/record_schedule.h"

namespace {

// Runs a fresh schedule for `ticks` ticks and returns the numbers of the due ones, counted from 1.
std::vector<int> DueTicks(std::int32_t period, int ticks) {
    RecordSchedule s;
    s.recordCount = 99;  // left from an earlier recording
    StartSchedule(s, period);
    EXPECT_EQ(s.recordCount, 0);
    std::vector<int> due;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (AdvanceSchedule(s, period)) {
            due.push_back(tick);
            // The count already includes the tick that has just come due: with period 3 it is 2
            // right after tick 4.
            EXPECT_EQ(s.recordCount, static_cast<int>(due.size()));
        }
    }
    return due;
}

TEST(RecordScheduleTest, TheFirstDueTickIsTheOneRightAfterStart) {
    EXPECT_EQ(DueTicks(1, 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(DueTicks(3, 10), (std::vector<int>{1, 4, 7, 10}));
    EXPECT_EQ(DueTicks(10, 21), (std::vector<int>{1, 11, 21}));
}

TEST(RecordScheduleTest, APeriodBelowOneMakesEveryTickDue) {
    EXPECT_EQ(DueTicks(0, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(DueTicks(-1, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(DueTicks(INT32_MIN, 3), (std::vector<int>{1, 2, 3}));
}

// Nothing can be added to INT32_MAX in 32 bits, so a sum of period and tick would overflow here.
// The second tick is not due and leaves recordTick at 1.
TEST(RecordScheduleTest, HugePeriodsDoNotOverflow) {
    RecordSchedule s;
    StartSchedule(s, INT32_MAX);
    EXPECT_TRUE(AdvanceSchedule(s, INT32_MAX));
    EXPECT_FALSE(AdvanceSchedule(s, INT32_MAX));
    EXPECT_EQ(s.recordTick, 1);
}

}  // namespace
