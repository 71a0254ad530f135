// SPDX-License-Identifier: MIT
// The summary of a range of the store: the readings themselves where the range is short or at
// its ragged ends, the minute and hour summaries for the whole buckets between, so that a month
// reads some thousands of rows.
#include <cstdint>

#include "trend/store_traces.h"

namespace {

// Up to an hour, some 17,600 readings, the power and totals stay exact.
constexpr std::int64_t kReadingsUpToMs = 3600000;
// The meter's pace: a 394-byte frame at 1920 bytes a second. A bucket's readings are taken to
// cover their count of steps of it.
constexpr double kStepMs = 394.0 * 1000.0 / 1920.0;
constexpr double kMsPerHour = 3600000.0;
// The summaries' steps: millivolts and 10 uA, signed as the readings are shown.
constexpr int kVoltExponent = -3;
constexpr int kAmpereExponent = -5;

std::int64_t Down(std::int64_t ms, std::int64_t span) {
    return ms - ((ms % span) + span) % span;
}

}  // namespace

RangeFigures CStoreTraces::Summary(std::int64_t beginMs, std::int64_t endMs) {
    RangeFigures figures;
    const auto readings = [&](std::int64_t from, std::int64_t to) {
        if (from > to) {
            return;
        }
        Readings(from, to, [&](const StoredReading& row) {
            const SiReading si = ToSiUnits(row.reading);
            figures.voltage.Add(si.volts);
            if (si.amperes) {
                figures.current.Add(*si.amperes);
            }
            figures.power.Add(row.timeMs, row.reading);
            return true;
        });
    };
    if (endMs - beginMs <= kReadingsUpToMs) {
        readings(beginMs, endMs);
        return figures;
    }
    // A store of an earlier layout, read only, has no power in its summaries.
    const bool withPower = store_.TiersKeepPower();
    // The buckets [from, to) of `span`, all inside the range.
    const auto buckets = [&](std::int64_t span, std::int64_t from, std::int64_t to) {
        if (from >= to) {
            return;
        }
        for (const TierRow& row : Tier(span, from, to - 1)) {
            const ChannelSummary& v = row.voltage;
            const ChannelSummary& i = row.current;
            figures.voltage.AddBucket(v.count, v.min, v.max, v.sum, kVoltExponent);
            figures.current.AddBucket(i.count, i.min, i.max, i.sum, kAmpereExponent);
            EnergyTotals& estimated = figures.estimatedTotals;
            const std::int64_t count = std::max(v.count, i.count);
            estimated.readings += count;
            estimated.runMs += static_cast<std::int64_t>(static_cast<double>(count) * kStepMs);
            const double hours = kStepMs / kMsPerHour;
            const double ampereHours = static_cast<double>(i.sum) * 1e-5 * hours;
            estimated.chargeAh += ampereHours;
            if (withPower) {
                // Each reading's power, added up by the store: signed, watts and volt-amperes
                // apart.
                figures.summedWatts.Add(row.watts.count, row.watts.min, row.watts.max,
                                        row.watts.sum);
                figures.summedVoltAmperes.Add(row.voltAmperes.count, row.voltAmperes.min,
                                              row.voltAmperes.max, row.voltAmperes.sum);
                estimated.energyWh += row.watts.sum * hours;
                estimated.energyVAh += row.voltAmperes.sum * hours;
            } else if (v.count > 0) {
                estimated.energyWh +=
                    static_cast<double>(v.sum) * 1e-3 / static_cast<double>(v.count) * ampereHours;
            }
        }
    };
    figures.estimated = true;
    const std::int64_t firstMinute = Down(beginMs + kMinuteTier - 1, kMinuteTier);
    const std::int64_t endMinute = Down(endMs + 1, kMinuteTier);
    std::int64_t firstHour = Down(firstMinute + kHourTier - 1, kHourTier);
    std::int64_t endHour = Down(endMinute, kHourTier);
    if (firstHour >= endHour) {
        firstHour = endHour = endMinute;
    }
    readings(beginMs, firstMinute - 1);
    buckets(kMinuteTier, firstMinute, firstHour);
    buckets(kHourTier, firstHour, endHour);
    buckets(kMinuteTier, endHour, endMinute);
    readings(endMinute, endMs);
    return figures;
}
