// SPDX-License-Identifier: MIT
#include "tools/decode_alarm_log.h"

#include "alarms/alarm_facts.h"
#include "tools/decode_clock.h"

std::string AlarmLine(const AlarmNotice& notice) {
    const LimitSetting& limit = *notice.limit;
    const char* side = limit.side == LimitSide::kLow ? "below " : "above ";
    // The limit in the unit the value has, so that a power limit reads "VA" beside a VA value.
    return FormatLocalTime(notice.stamp.wall) + "\t" +
           (notice.meter != nullptr ? notice.meter->name : std::string()) + "\t" +
           EventName(notice.event.kind) + "\t" + ChannelName(limit.channel) + "\t" + side +
           AlarmNumber(limit.threshold) + " " + notice.unit + "\t" +
           AlarmNumber(notice.event.value) + " " + notice.unit + "\n";
}

void CAlarmLog::OnAlarm(const AlarmNotice& notice) {
    if (notice.event.kind == AlarmEventKind::kRise) {
        rose_ = true;
    }
    std::fputs(AlarmLine(notice).c_str(), out_);
    std::fflush(out_);
}
