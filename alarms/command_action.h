// SPDX-License-Identifier: MIT
#pragma once
// The "run a command" action of a limit: started when its alarm rises, with the alarm's facts in
// its environment. A command that cannot be started, or ends badly, is told through the handler
// and changes nothing else: measuring and recording go on.

#include <functional>
#include <string>
#include <utility>

#include "alarms/alarm_command.h"
#include "alarms/limit_watch.h"

class CCommandAction final : public IAlarmListener {
  public:
    using MessageHandler = std::function<void(const std::string&)>;

    explicit CCommandAction(MessageHandler tell) : tell_(std::move(tell)) {}

    void OnAlarm(const AlarmNotice& notice) override;
    // Tells of the commands that have ended badly since the last call; call it now and then
    // (each status tick).
    void ReportEnded();
    std::size_t Running() const { return commands_.Running(); }

  private:
    MessageHandler tell_;
    CAlarmCommands commands_;
};
