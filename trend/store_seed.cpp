// SPDX-License-Identifier: MIT
#include "trend/store_seed.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "history/history_store.h"
#include "trend/trend_history.h"

std::size_t SeedTrendHistory(CTrendHistory& history, const std::string& storePath,
                             const MeterIdentity& meter, const Stamp& now) {
    if (history.Size() > 0 || storePath.empty()) {
        return 0;
    }
    CHistoryStore store;
    if (!store.Open(storePath, CHistoryStore::Mode::kRead).ok()) {
        return 0;
    }
    const std::int64_t nowMs = WallMs(now);
    std::vector<StoredReading> kept;
    for (const StoredMeter& stored : store.Meters()) {
        if (stored.name == meter.name && stored.device == meter.device) {
            store.ReadReadings(stored.id, nowMs - 3'600'000,
                               std::numeric_limits<std::int64_t>::max(),
                               [&](const StoredReading& reading) {
                                   kept.push_back(reading);
                                   return true;
                               });
        }
    }
    if (kept.empty()) {
        return 0;
    }
    // The store's timeline may run a little ahead of the wall clock (readings of one millisecond
    // are put a millisecond apart) or far ahead after a clock set back: the last reading is then
    // taken as now, so that none lies ahead of the readings still to come.
    const std::int64_t anchorMs = std::max(nowMs, kept.back().timeMs);
    const std::int64_t nowMonotonicMs = MonotonicMs(now);
    for (const StoredReading& reading : kept) {
        if (reading.timeMs >= anchorMs - 3'600'000) {
            history.Add(reading.utcMs, nowMonotonicMs - (anchorMs - reading.timeMs),
                        reading.reading);
        }
    }
    return kept.size();
}
