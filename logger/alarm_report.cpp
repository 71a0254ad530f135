// SPDX-License-Identifier: MIT
#include "logger/alarm_report.h"

#include "alarms/alarm_facts.h"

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
