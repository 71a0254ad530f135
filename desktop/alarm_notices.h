// SPDX-License-Identifier: MIT
#pragma once
// Alarms told on the desktop: a notification when one rises, which stays until the user
// dismisses it. Nothing, and no error, where the desktop has no notification service.

#include <QString>

#include "alarms/limit_watch.h"
#include "desktop/desktop_notifier.h"

// The notification's summary and body for a rise: "Voltage below 3 V" and
// "port 1: 2.98 V at 2027-01-02T16:30:00.123Z".
QString AlarmSummary(const AlarmNotice& notice);
QString AlarmBody(const AlarmNotice& notice);

class CAlarmNotices final : public IAlarmListener {
  public:
    explicit CAlarmNotices(CDesktopNotifier& notifier) : notifier_(notifier) {}
    void OnAlarm(const AlarmNotice& notice) override;

  private:
    CDesktopNotifier& notifier_;
};
