// SPDX-License-Identifier: MIT
#pragma once
// One meter's limits, watched over the readings the session hands on. Each rise, clear and
// acknowledgement goes to every listener: the store, the desktop, the window, a command, a
// terminal line. Gaps restart a limit's delay; an alarm that has risen stands through them.

#include <optional>
#include <vector>

#include "alarms/limit_alarm.h"
#include "sinks/reading_sink.h"

struct AlarmNotice {
    Stamp stamp;
    const MeterIdentity* meter = nullptr;  // valid during the call
    const LimitSetting* limit = nullptr;   // valid during the call
    AlarmEvent event;
    const char* unit = "";  // of the value: "V", "A", "W" or "VA"
};

class IAlarmListener {
  public:
    virtual ~IAlarmListener() = default;
    virtual void OnAlarm(const AlarmNotice& notice) = 0;
};

class CLimitWatch final : public IReadingSink {
  public:
    // `limits` hold together (CheckLimits); `clock` stamps acknowledgements.
    CLimitWatch(const std::vector<LimitSetting>& limits, const IClock& clock);

    void AddListener(IAlarmListener& listener) { listeners_.push_back(&listener); }
    // The meter before its first reading: an alarm restored from before a restart may be
    // acknowledged while the meter is not there yet.
    void SetMeter(const MeterIdentity& meter) { meter_ = meter; }

    void OnReading(const StampedReading& reading) override;
    void OnStateChange(const StateChange& change) override;

    // The user has seen every alarm that stands.
    void AcknowledgeAll();
    // An alarm stands: the readings are shown in the alarm's colour.
    bool AnyStands() const;
    const std::vector<CLimitAlarm>& Alarms() const { return alarms_; }
    std::vector<CLimitAlarm>& Alarms() { return alarms_; }

  private:
    void Tell(const AlarmNotice& notice);

    std::vector<CLimitAlarm> alarms_;
    std::vector<IAlarmListener*> listeners_;
    const IClock& clock_;
    MeterIdentity meter_;  // as the last reading named it
};
