// SPDX-License-Identifier: MIT
#pragma once
// A meter's alarms in the service: one message each, and the limit's command started with the
// alarm's facts.

#include <functional>
#include <string>

#include "alarms/alarm_command.h"
#include "alarms/limit_watch.h"

class CAlarmReport final : public IAlarmListener {
  public:
    using Say = std::function<void(const std::string&)>;
    explicit CAlarmReport(Say say) : say_(std::move(say)) {}

    void OnAlarm(const AlarmNotice& notice) override;
    // Commands that ended badly since the last call, told.
    void ReapCommands();

  private:
    Say say_;
    CAlarmCommands commands_;
};
