// SPDX-License-Identifier: MIT
#pragma once
// What a window offers the user who has seen the alarms: the trend window's Acknowledge button
// asks here, whatever keeps the limits behind it.

class IAlarmAcknowledge {
  public:
    virtual ~IAlarmAcknowledge() = default;
    // Every alarm that stands is acknowledged: a latched one that has cleared goes, an active one
    // stays active but is no longer new.
    virtual void AcknowledgeAlarms() = 0;
    // An alarm stands: active, or cleared and not yet acknowledged.
    virtual bool AlarmsStand() const = 0;
};
