// SPDX-License-Identifier: MIT
#include "recording/record_schedule.h"

#include <limits>

namespace {

// Counters wrap like the 32-bit integers they are instead of overflowing.
std::int32_t Increment(std::int32_t value) {
    // Adding 1 to the maximum would be signed overflow, which is undefined, so 2147483647 is sent
    // to -2147483648 by hand.
    return value == std::numeric_limits<std::int32_t>::max()
               ? std::numeric_limits<std::int32_t>::min()
               : value + 1;
}

}  // namespace

void StartSchedule(RecordSchedule& schedule, std::int32_t period) {
    schedule.recordCount = 0;
    // One short of the period: 5 starts at 4, and the next tick reaches 5. The minimum has nothing
    // below it and stays.
    schedule.recordTick = period == std::numeric_limits<std::int32_t>::min() ? period : period - 1;
}

bool AdvanceSchedule(RecordSchedule& schedule, std::int32_t period) {
    schedule.recordTick = Increment(schedule.recordTick);
    // Less-than rather than equality, so a period shortened from 10 to 5 at tick 7 falls due on
    // the next tick.
    if (schedule.recordTick < period) {
        return false;
    }
    schedule.recordTick = 0;
    schedule.recordCount = Increment(schedule.recordCount);
    return true;
}
