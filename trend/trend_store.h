// SPDX-License-Identifier: MIT
#pragma once
// Where the trend window reads ranges beyond the hour it keeps: the history store, as the
// front-end opens it (CStoreTraces on systems that have the store).

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "meter/reading.h"
#include "trend/range_summary.h"
#include "trend/trend_traces.h"

// A reading and its time, as the cursor reads it out.
struct TimedReading {
    std::int64_t wallMs = 0;
    MeterReading reading;
};

// A reading at its time on the store's timeline (which orders it and measures the spans between
// readings) and its wall time; false stops.
using TrendReadingVisitor = std::function<bool(std::int64_t timeMs, const TimedReading& reading)>;

class ITrendStore {
  public:
    virtual ~ITrendStore() = default;
    // The first and last reading's time (the store's times, which are wall times while the clock
    // runs steadily); none when it holds none.
    virtual std::optional<std::pair<std::int64_t, std::int64_t>> Extent() = 0;
    // The range from `beginMs` to `endMs` on `columns` pixel columns, x in `axis` units from
    // `endMs`.
    virtual TrendTraces Traces(std::int64_t beginMs, std::int64_t endMs, int columns,
                               const TimeAxis& axis, bool withPower) = 0;
    // The reading nearest `atMs`, if one lies within `withinMs` of it.
    virtual std::optional<TimedReading> ReadingNear(std::int64_t atMs, std::int64_t withinMs) = 0;
    // Each reading from `beginMs` to `endMs`, oldest first.
    virtual void VisitReadings(std::int64_t beginMs, std::int64_t endMs,
                               const TrendReadingVisitor& visit) = 0;
    // The summary of the readings from `beginMs` to `endMs`.
    virtual RangeFigures Summary(std::int64_t beginMs, std::int64_t endMs) = 0;
};
