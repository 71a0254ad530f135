// SPDX-License-Identifier: MIT
#pragma once
// One limit on one channel of a meter, and what happens when a reading stays beyond it.

#include <string>

enum class AlarmChannel {
    kVoltage,
    kCurrent,
    kPower,
};

enum class LimitSide {
    kLow,   // an alarm when the value falls below the limit
    kHigh,  // an alarm when the value rises above it
};

struct LimitActions {
    bool stopRecording = false;
    bool startRecording = false;
    std::string command;  // run with the alarm's facts in its environment; empty for none
};

struct LimitSetting {
    AlarmChannel channel = AlarmChannel::kVoltage;
    LimitSide side = LimitSide::kLow;
    double threshold = 0;  // volts, amperes or watts (volt-amperes where either alternates)
    // How far back inside the limit the value must come before the alarm clears.
    double hysteresis = 0;
    // Consecutive readings beyond the limit before the alarm rises.
    int delayReadings = 1;
    LimitActions actions;
};

// "voltage", "current", "power"; the unit of the channel's values ("V", "A", "W").
const char* ChannelName(AlarmChannel channel);
const char* ChannelUnit(AlarmChannel channel);
// "low", "high".
const char* SideName(LimitSide side);
