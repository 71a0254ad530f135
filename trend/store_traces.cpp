// SPDX-License-Identifier: MIT
#include "trend/store_traces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// The summaries' units: millivolts and 10 uA.
constexpr double kVoltsPerCount = 1e-3;
constexpr double kAmperesPerCount = 1e-5;

// A summary is used once a bucket spans no more than this many pixel columns: a column then
// holds a hundred readings or more, of which only the extremes and the mean can be seen, and a
// band through buckets a few pixels apart looks the same as one through every column. Reading
// them is what keeps a step of the browsing quick: the readings of a column of a minute are
// some 300 (a view of ten hours, 190,000 readings), its minute buckets one.
constexpr std::int64_t kColumnsPerBucket = 3;

}  // namespace

void CStoreTraces::SetMeters(std::vector<int> ids) {
    every_ = false;
    ids_ = std::move(ids);
}

int CStoreTraces::ReadId() const {
    // An id the store never gives stands for none.
    constexpr int kNoMeter = -1;
    if (every_ || ids_.size() > 1) {
        return 0;
    }
    return ids_.empty() ? kNoMeter : ids_.front();
}

std::int64_t CStoreTraces::MeterMask() const {
    if (every_) {
        return -1;
    }
    std::uint64_t mask = 0;
    for (const int id : ids_) {
        mask |= std::uint64_t{1} << (id & 63);
    }
    return static_cast<std::int64_t>(mask);
}

bool CStoreTraces::Wanted(int meter) const {
    return every_ || std::find(ids_.begin(), ids_.end(), meter) != ids_.end();
}

std::vector<TierRow> CStoreTraces::Tier(std::int64_t tier, std::int64_t beginMs,
                                        std::int64_t endMs) {
    std::vector<TierRow> rows = store_.ReadTier(ReadId(), tier, beginMs, endMs);
    if (every_ || ids_.size() <= 1) {
        return rows;
    }
    std::erase_if(rows, [&](const TierRow& row) { return !Wanted(row.meter); });
    // The meters' buckets of the same start as one.
    std::map<std::int64_t, TierRow> merged;
    for (const TierRow& row : rows) {
        const auto [at, added] = merged.try_emplace(row.startMs, row);
        if (!added) {
            at->second.voltage.Merge(row.voltage);
            at->second.current.Merge(row.current);
            at->second.watts.Merge(row.watts);
            at->second.voltAmperes.Merge(row.voltAmperes);
        }
    }
    rows.clear();
    for (const auto& [start, row] : merged) {
        rows.push_back(row);
    }
    return rows;
}

StoreStatus CStoreTraces::Open(const std::string& path) {
    store_.Close();
    return store_.Open(path, CHistoryStore::Mode::kRead);
}

std::optional<std::pair<std::int64_t, std::int64_t>> CStoreTraces::Extent() {
    if (every_) {
        return store_.TimeSpan(0);
    }
    std::optional<std::pair<std::int64_t, std::int64_t>> extent;
    for (const int id : ids_) {
        if (const auto span = store_.TimeSpan(id)) {
            extent = extent ? std::make_pair(std::min(extent->first, span->first),
                                             std::max(extent->second, span->second))
                            : *span;
        }
    }
    return extent;
}

std::int64_t CStoreTraces::TierFor(std::int64_t spanMs, int columns) {
    const std::int64_t columnMs = spanMs / std::max(1, columns);
    std::int64_t tier = 0;
    for (const std::int64_t span : kTierSpans) {
        if (columnMs * kColumnsPerBucket >= span) {
            tier = span;
        }
    }
    return tier;
}

std::optional<TimedReading> CStoreTraces::ReadingNear(std::int64_t atMs, std::int64_t withinMs) {
    std::optional<TimedReading> nearest;
    std::int64_t distance = withinMs + 1;
    Readings(atMs - withinMs, atMs + withinMs, [&](const StoredReading& row) {
        const std::int64_t d = row.timeMs > atMs ? row.timeMs - atMs : atMs - row.timeMs;
        if (d < distance) {
            distance = d;
            nearest = TimedReading{row.utcMs, row.reading};
        }
        // Past the time, each next one is further.
        return row.timeMs <= atMs;
    });
    return nearest;
}

StoreStatus CStoreTraces::Readings(std::int64_t beginMs, std::int64_t endMs,
                                   const CHistoryStore::ReadingVisitor& visit) {
    if (every_ || ids_.size() <= 1) {
        return store_.ReadReadings(ReadId(), beginMs, endMs, visit);
    }
    return store_.ReadReadings(0, beginMs, endMs, [&](const StoredReading& row) {
        return !Wanted(row.meter) || visit(row);
    });
}

void CStoreTraces::VisitReadings(std::int64_t beginMs, std::int64_t endMs,
                                 const TrendReadingVisitor& visit) {
    Readings(beginMs, endMs, [&](const StoredReading& row) {
        return visit(row.timeMs, TimedReading{row.utcMs, row.reading});
    });
}

std::vector<StoredAlarm> CStoreTraces::Alarms(std::int64_t toMs) {
    std::vector<StoredAlarm> alarms =
        store_.ReadAlarms(ReadId(), std::numeric_limits<std::int64_t>::min(), toMs);
    std::erase_if(alarms, [&](const StoredAlarm& alarm) { return !Wanted(alarm.meter); });
    return alarms;
}

TrendTraces CStoreTraces::Traces(std::int64_t beginMs, std::int64_t endMs, int columns,
                                 const TimeAxis& axis, bool withPower) {
    const std::int64_t tier = TierFor(endMs - beginMs, columns);
    if (tier == 0) {
        CTraceBuilder builder(beginMs, endMs, columns, endMs, axis, withPower);
        // One reading before the range carries the line to its left edge.
        Readings(beginMs - kTrendGapMs, endMs, [&](const StoredReading& row) {
            builder.Add(row.timeMs, row.reading);
            return true;
        });
        return builder.Take();
    }
    // A bucket follows the one before when it starts a span later; a missing one is a gap.
    const auto x = [&](std::int64_t ms) { return static_cast<double>(ms - endMs) / axis.unitMs; };
    const TraceView view{x(beginMs), x(endMs), columns,
                         static_cast<double>(tier) * 1.5 / axis.unitMs};
    CTraceReducer voltage(view);
    CTraceReducer current(view);
    CTraceReducer power(view);
    PowerKinds powerKinds;
    const bool tracePower = withPower && store_.TiersKeepPower();
    for (const TierRow& row : Tier(tier, beginMs, endMs)) {
        // Drawn halfway along the part of the bucket in view: a bucket cut by an edge of the view
        // (the present's hour, say) is drawn inside it, where its readings are.
        const double at =
            x((std::max(row.startMs, beginMs) + std::min(row.startMs + tier, endMs)) / 2);
        const ChannelSummary& v = row.voltage;
        const ChannelSummary& i = row.current;
        voltage.AddSummary(at, static_cast<double>(v.min) * kVoltsPerCount,
                           static_cast<double>(v.max) * kVoltsPerCount,
                           static_cast<double>(v.sum) * kVoltsPerCount, static_cast<long>(v.count));
        current.AddSummary(at, static_cast<double>(i.min) * kAmperesPerCount,
                           static_cast<double>(i.max) * kAmperesPerCount,
                           static_cast<double>(i.sum) * kAmperesPerCount,
                           static_cast<long>(i.count));
        if (tracePower) {
            // A bucket where a mark changed holds both kinds: one trace, as from the readings.
            for (const PowerSummary* p : {&row.watts, &row.voltAmperes}) {
                if (p->count > 0 || (row.watts.count == 0 && row.voltAmperes.count == 0)) {
                    power.AddSummary(at, p->min, p->max, p->sum, static_cast<long>(p->count));
                }
            }
            powerKinds.watts = powerKinds.watts || row.watts.count > 0;
            powerKinds.voltAmperes = powerKinds.voltAmperes || row.voltAmperes.count > 0;
        }
    }
    TrendTraces traces;
    traces.voltage = TakeChannel(voltage);
    traces.current = TakeChannel(current);
    traces.power = TakeChannel(power);
    traces.powerKinds = powerKinds;
    return traces;
}
