// SPDX-License-Identifier: MIT
#include "alarms/limit_alarm.h"

bool CLimitAlarm::Beyond(double value) const {
    return setting_.side == LimitSide::kLow ? value < setting_.threshold
                                            : value > setting_.threshold;
}

bool CLimitAlarm::BackInside(double value) const {
    return setting_.side == LimitSide::kLow ? value >= setting_.threshold + setting_.hysteresis
                                            : value <= setting_.threshold - setting_.hysteresis;
}

std::optional<AlarmEvent> CLimitAlarm::Feed(std::optional<double> value) {
    if (!value) {
        beyond_ = 0;
        return std::nullopt;
    }
    if (active_) {
        if (BackInside(*value)) {
            active_ = false;
            beyond_ = 0;
            return AlarmEvent{AlarmEventKind::kClear, *value};
        }
        return std::nullopt;
    }
    if (!Beyond(*value)) {
        beyond_ = 0;
        return std::nullopt;
    }
    if (++beyond_ < setting_.delayReadings) {
        return std::nullopt;
    }
    beyond_ = 0;
    active_ = true;
    unacknowledged_ = true;
    return AlarmEvent{AlarmEventKind::kRise, *value};
}

std::optional<AlarmEvent> CLimitAlarm::Acknowledge() {
    if (!unacknowledged_) {
        return std::nullopt;
    }
    unacknowledged_ = false;
    return AlarmEvent{AlarmEventKind::kAcknowledge, setting_.threshold};
}

void CLimitAlarm::Restore(bool active, bool acknowledged) {
    active_ = active;
    unacknowledged_ = !acknowledged;
    beyond_ = 0;
}
