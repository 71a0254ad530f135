// SPDX-License-Identifier: MIT
#include "alarms/limit.h"

const char* ChannelName(AlarmChannel channel) {
    switch (channel) {
        case AlarmChannel::kVoltage:
            return "voltage";
        case AlarmChannel::kCurrent:
            return "current";
        case AlarmChannel::kPower:
            return "power";
    }
    return "";
}

const char* ChannelUnit(AlarmChannel channel) {
    switch (channel) {
        case AlarmChannel::kVoltage:
            return "V";
        case AlarmChannel::kCurrent:
            return "A";
        case AlarmChannel::kPower:
            return "W";
    }
    return "";
}

const char* SideName(LimitSide side) {
    return side == LimitSide::kLow ? "low" : "high";
}
