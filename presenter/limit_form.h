// SPDX-License-Identifier: MIT
#pragma once
// The Limits dialog's fields as text, for every window: one row for each channel and side, read
// into limits by the rules the command line and the profile use, and filled from them. A window
// only moves the texts between its controls and these rows.

#include <span>
#include <string>
#include <vector>

#include "alarms/limit.h"

struct LimitRowName {
    AlarmChannel channel;
    LimitSide side;
    const char* label;  // "Voltage below (V)"
};

// The rows in the order the dialogs show them.
std::span<const LimitRowName> LimitRowNames();
// The headings above the rows' columns: label, limit, hysteresis, delay, when it rises, command.
std::span<const char* const> LimitColumnHeadings();
// The choices of a row's "When it rises" list, by index: tell only, stop or start recording.
std::span<const char* const> LimitRecordingChoices();

struct LimitRowInput {
    std::string limit;       // empty: no limit on this row
    std::string hysteresis;  // empty: none
    std::string delay;       // readings; empty: one
    int recording = 0;       // index into LimitRecordingChoices()
    bool runCommand = false;
    std::string command;
};

struct LimitFormResult {
    std::vector<LimitSetting> limits;
    // Why the rows were refused, one sentence; empty when they hold together.
    std::string why;
    // The row at fault, or -1 when the fault is in the limits taken together (or none).
    int row = -1;
};

// `rows` in LimitRowNames() order. The limits only when every row reads and they hold together
// (CheckLimits); otherwise none of them.
LimitFormResult ReadLimitForm(std::span<const LimitRowInput> rows);
// The rows that show `limits`.
std::vector<LimitRowInput> LimitFormOf(std::span<const LimitSetting> limits);
