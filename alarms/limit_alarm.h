// SPDX-License-Identifier: MIT
#pragma once
// The alarm of one limit. It rises when `delayReadings` readings in a row are beyond the limit,
// clears when a reading is back inside by the hysteresis, so a value hovering on the limit never
// chatters, and stays latched after it cleared until the user acknowledges it.

#include <optional>

#include "alarms/limit.h"

enum class AlarmEventKind {
    kRise,
    kClear,
    kAcknowledge,
};

struct AlarmEvent {
    AlarmEventKind kind = AlarmEventKind::kRise;
    double value = 0;  // the reading that rose or cleared it; the limit for an acknowledgement
};

class CLimitAlarm {
  public:
    explicit CLimitAlarm(const LimitSetting& setting) : setting_(setting) {}

    // One reading's value; none when the reading has no value for this channel, which breaks a
    // run of readings beyond the limit as a reading inside would.
    std::optional<AlarmEvent> Feed(std::optional<double> value);
    // A gap in the readings: a run beyond the limit starts again; a risen alarm stands.
    void Gap() { beyond_ = 0; }
    // The user has seen it. Nothing when there is nothing to acknowledge.
    std::optional<AlarmEvent> Acknowledge();
    // The state kept from before a restart.
    void Restore(bool active, bool acknowledged);

    const LimitSetting& Setting() const { return setting_; }
    // Risen and not cleared.
    bool Active() const { return active_; }
    // Risen since the last acknowledgement.
    bool Unacknowledged() const { return unacknowledged_; }
    // What the readings are coloured for: active, or cleared but not yet acknowledged.
    bool Stands() const { return active_ || unacknowledged_; }

  private:
    bool Beyond(double value) const;
    bool BackInside(double value) const;

    LimitSetting setting_;
    int beyond_ = 0;
    bool active_ = false;
    bool unacknowledged_ = false;
};
