// SPDX-License-Identifier: MIT
#include "alarms/alarm_facts.h"

#include <cstdio>

#include "sinks/utc_text.h"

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

std::string AlarmNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

AlarmFacts FactsOf(const AlarmNotice& notice) {
    AlarmFacts facts;
    facts.event = EventName(notice.event.kind);
    facts.channel = ChannelName(notice.limit->channel);
    facts.side = SideName(notice.limit->side);
    facts.limit = AlarmNumber(notice.limit->threshold);
    facts.value = AlarmNumber(notice.event.value);
    facts.unit = notice.unit;
    facts.time = FormatUtc(notice.stamp.wall);
    if (notice.meter != nullptr) {
        facts.meter = notice.meter->name;
        facts.device = notice.meter->device;
    }
    return facts;
}
