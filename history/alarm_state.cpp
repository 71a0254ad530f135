// SPDX-License-Identifier: MIT
#include "history/alarm_state.h"

#include <limits>

#include "history/history_store.h"

MeterMemory RecallMeter(const std::string& path, const MeterIdentity& meter) {
    MeterMemory memory;
    CHistoryStore store;
    if (!store.Open(path, CHistoryStore::Mode::kRead).ok()) {
        return memory;
    }
    for (const StoredMeter& stored : store.Meters()) {
        if (stored.name == meter.name && stored.device == meter.device) {
            memory.energy = store.ReadEnergy(stored.id);
            memory.alarms = store.ReadAlarms(stored.id, std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max());
        }
    }
    return memory;
}

void RestoreAlarms(CLimitWatch& watch, const MeterIdentity& meter,
                   const std::vector<StoredAlarm>& stored) {
    watch.SetMeter(meter);
    for (CLimitAlarm& alarm : watch.Alarms()) {
        const std::string channel = ChannelName(alarm.Setting().channel);
        const std::string side = SideName(alarm.Setting().side);
        bool risen = false;
        bool active = false;
        bool acknowledged = true;
        for (const StoredAlarm& each : stored) {
            if (each.alarm.channel != channel || each.alarm.side != side) {
                continue;
            }
            if (each.alarm.kind == "rise") {
                risen = true;
                active = true;
                acknowledged = false;
            } else if (each.alarm.kind == "clear") {
                active = false;
            } else if (each.alarm.kind == "acknowledge") {
                acknowledged = true;
            }
        }
        if (risen) {
            alarm.Restore(active, acknowledged);
        }
    }
}
