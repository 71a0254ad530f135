// SPDX-License-Identifier: MIT
#pragma once
// The headless decoder's alarms, one line each as they happen, tab-separated:
//   local time, meter, event, channel, limit, value
//   2027-01-02 16:30:00.123  port 3  rise  voltage  below 4.2 V  4.15 V

#include <cstdio>
#include <string>

#include "alarms/limit_watch.h"

// The line of one notice.
std::string AlarmLine(const AlarmNotice& notice);

class CAlarmLog final : public IAlarmListener {
  public:
    // Into `out`, flushed at once, so a pipe sees the alarm when it happens.
    explicit CAlarmLog(std::FILE* out) : out_(out) {}

    void OnAlarm(const AlarmNotice& notice) override;
    // An alarm has risen since the start.
    bool AnyRose() const { return rose_; }

  private:
    std::FILE* out_;
    bool rose_ = false;
};
