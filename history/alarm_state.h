// SPDX-License-Identifier: MIT
#pragma once
// What the history store remembers of a meter when the program starts again: the energy totals
// it had reached and the alarms that stood, so that a battery's mAh go on adding up and an alarm
// that rose while the program ran last time is still shown until the user acknowledges it.

#include <optional>
#include <string>
#include <vector>

#include "alarms/limit_watch.h"
#include "energy/energy_integrator.h"
#include "history/history_types.h"

struct MeterMemory {
    std::optional<EnergyTotals> energy;
    std::vector<StoredAlarm> alarms;  // in time order
};

// The store at `path` read for `meter`; nothing when it, or the meter, is not there.
MeterMemory RecallMeter(const std::string& path, const MeterIdentity& meter);

// Each alarm's state from the last events of its channel and side: active when its last rise
// was not followed by a clear, acknowledged when an acknowledgement came after that rise. The
// watch is `meter`'s from now on.
void RestoreAlarms(CLimitWatch& watch, const MeterIdentity& meter,
                   const std::vector<StoredAlarm>& stored);
