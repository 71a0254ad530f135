// SPDX-License-Identifier: MIT
#include "history/tier_fill.h"

#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "history/history_row.h"
#include "history/history_types.h"
#include "history/sqlite_statement.h"

namespace {

using Buckets = std::map<std::tuple<std::int64_t, int, std::int64_t>, TierRow>;

int BindSummary(CStatement& update, int column, const ChannelSummary& channel) {
    update.Bind(column, channel.count);
    if (channel.count > 0) {
        update.Bind(column + 1, channel.min).Bind(column + 2, channel.max);
    } else {
        update.BindNull(column + 1).BindNull(column + 2);
    }
    update.Bind(column + 3, channel.sum);
    return column + 4;
}

int BindSummary(CStatement& update, int column, const PowerSummary& power) {
    update.Bind(column, power.count);
    if (power.count > 0) {
        update.BindReal(column + 1, power.min).BindReal(column + 2, power.max);
    } else {
        update.BindNull(column + 1).BindNull(column + 2);
    }
    update.BindReal(column + 3, power.sum);
    return column + 4;
}

// Writes and forgets the buckets that ended by `beforeMs`.
int WriteEnded(CStatement& update, Buckets& buckets, std::int64_t beforeMs) {
    for (auto it = buckets.begin(); it != buckets.end();) {
        const TierRow& row = it->second;
        if (row.startMs + row.spanMs > beforeMs) {
            ++it;
            continue;
        }
        update.Bind(1, row.spanMs).Bind(2, row.meter).Bind(3, row.startMs);
        int column = BindSummary(update, 4, row.voltage);
        column = BindSummary(update, column, row.current);
        BindSummary(update, BindSummary(update, column, row.watts), row.voltAmperes);
        if (const int result = update.Run(); result != SQLITE_DONE) {
            return result;
        }
        it = buckets.erase(it);
    }
    return SQLITE_OK;
}

}  // namespace

int FillTiers(sqlite3* db) {
    CStatement readings;
    CStatement update;
    int result = readings.Prepare(db, "SELECT k, v, i, f FROM reading ORDER BY k");
    if (result != SQLITE_OK ||
        (result = update.Prepare(db,
                                 "UPDATE tier SET v_n = ?4, v_min = ?5, v_max = ?6, v_sum = ?7, "
                                 "i_n = ?8, i_min = ?9, i_max = ?10, i_sum = ?11, "
                                 "w_n = ?12, w_min = ?13, w_max = ?14, w_sum = ?15, "
                                 "va_n = ?16, va_min = ?17, va_max = ?18, va_sum = ?19 "
                                 "WHERE span = ?1 AND meter = ?2 AND t = ?3")) != SQLITE_OK) {
        return result;
    }
    Buckets buckets;
    std::int64_t nextMinute = 0;
    while ((result = readings.Step()) == SQLITE_ROW) {
        const std::int64_t timeMs = KeyTime(readings.Int(0));
        const int meter = KeyMeter(readings.Int(0));
        if (timeMs >= nextMinute) {
            if ((result = WriteEnded(update, buckets, timeMs)) != SQLITE_OK) {
                return result;
            }
            nextMinute = timeMs - timeMs % kMinuteTier + kMinuteTier;
        }
        bool calibrated = false;
        const MeterReading reading = ReadingFromRow(
            readings.Int(1),
            readings.IsNull(2) ? std::nullopt : std::optional<std::int64_t>(readings.Int(2)),
            readings.Int(3), calibrated);
        for (const std::int64_t span : kTierSpans) {
            const std::int64_t start = timeMs - timeMs % span;
            TierRow& row = buckets[{span, meter, start}];
            row.spanMs = span;
            row.meter = meter;
            row.startMs = start;
            row.Add(reading);
        }
    }
    if (result != SQLITE_DONE) {
        return result;
    }
    return WriteEnded(update, buckets, std::numeric_limits<std::int64_t>::max());
}
