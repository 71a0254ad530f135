// SPDX-License-Identifier: MIT
#include "logger/alarm_report.h"

#include <cstdio>

#include "sinks/utc_text.h"

namespace {

const char* EventName(AlarmEventKind kind) {
    switch (kind) {
        case AlarmEventKind::kRise:
            return "rise";
        case AlarmEventKind::kClear:
            return "clear";
        case AlarmEventKind::kAcknowledge:
            return "acknowledge";
    }
    return "";
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

AlarmFacts FactsOf(const AlarmNotice& notice) {
    AlarmFacts facts;
    facts.event = EventName(notice.event.kind);
    facts.channel = ChannelName(notice.limit->channel);
    facts.side = SideName(notice.limit->side);
    facts.limit = Number(notice.limit->threshold);
    facts.value = Number(notice.event.value);
    facts.unit = notice.unit;
    facts.time = FormatUtc(notice.stamp.wall);
    if (notice.meter != nullptr) {
        facts.meter = notice.meter->name;
        facts.device = notice.meter->device;
    }
    return facts;
}

void CAlarmReport::OnAlarm(const AlarmNotice& notice) {
    const AlarmFacts facts = FactsOf(notice);
    say_(facts.meter + ": alarm " + facts.event + ", " + facts.channel + " " + facts.side +
         " limit " + facts.limit + " " + facts.unit + ", value " + facts.value + " " + facts.unit +
         ".");
    const std::string& command = notice.limit->actions.command;
    if (notice.event.kind == AlarmEventKind::kRise && !command.empty()) {
        if (const std::string failure = commands_.Run(command, facts); !failure.empty()) {
            say_(facts.meter + ": " + failure);
        }
    }
}

void CAlarmReport::ReapCommands() {
    for (const std::string& failure : commands_.Reap()) {
        say_(failure);
    }
}
