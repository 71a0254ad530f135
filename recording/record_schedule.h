// SPDX-License-Identifier: MIT
#pragma once
// Which status ticks are due for a record line while recording.

#include <cstdint>

struct RecordSchedule {
    std::int32_t recordTick = 0;   // status ticks within the current period
    std::int32_t recordCount = 0;  // periods elapsed since Start
};

// At Start: the very next status tick is due.
void StartSchedule(RecordSchedule& schedule, std::int32_t period);

// One status tick; true when a period has elapsed (recordCount has then risen by one).
bool AdvanceSchedule(RecordSchedule& schedule, std::int32_t period);
