// SPDX-License-Identifier: MIT
#include "alarms/command_action.h"

#include "alarms/alarm_facts.h"

void CCommandAction::OnAlarm(const AlarmNotice& notice) {
    if (notice.event.kind != AlarmEventKind::kRise || notice.limit->actions.command.empty()) {
        return;
    }
    const std::string failure = commands_.Run(notice.limit->actions.command, FactsOf(notice));
    if (!failure.empty()) {
        tell_(failure);
    }
}

void CCommandAction::ReportEnded() {
    for (const std::string& failure : commands_.Reap()) {
        tell_(failure);
    }
}
