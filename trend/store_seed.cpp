// SPDX-License-Identifier: MIT
#include "trend/store_seed.h"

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
    const std::int64_t nowMonotonicMs = MonotonicMs(now);
    std::size_t added = 0;
    for (const StoredMeter& stored : store.Meters()) {
        if (stored.name != meter.name || stored.device != meter.device) {
            continue;
        }
        store.ReadReadings(stored.id, nowMs - 3'600'000, nowMs, [&](const StoredReading& kept) {
            history.Add(kept.utcMs, nowMonotonicMs - (nowMs - kept.timeMs), kept.reading);
            ++added;
            return true;
        });
    }
    return added;
}
