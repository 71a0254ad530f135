// SPDX-License-Identifier: MIT
#pragma once
// The voltage and current traces of a run of readings, ready to draw.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "meter/reading.h"
#include "trend/trace_reducer.h"
#include "trend/trend_history.h"

// A status period without a frame is what the main window shows as "OFF": the trace breaks there.
inline constexpr std::int64_t kTrendGapMs = 1200;

struct ChannelTrace {
    std::vector<TraceSegment> segments;
    bool any = false;  // a value inside the view
    double low = 0;
    double high = 0;
};

// What `reducer` gathered; it is empty afterwards.
ChannelTrace TakeChannel(CTraceReducer& reducer);

// Which kinds of power a power trace holds: watts where both channels are steady, volt-amperes
// where either alternates.
struct PowerKinds {
    bool watts = false;
    bool voltAmperes = false;
};

// A second meter's voltage and current on the same time axis, and the names that tell the two
// meters apart in the legend.
struct ComparedTraces {
    std::string shownName;  // the first meter's
    std::string name;
    ChannelTrace voltage;
    ChannelTrace current;
};

struct TrendTraces {
    ChannelTrace voltage;  // volts
    ChannelTrace current;  // amperes
    ChannelTrace power;    // watts or volt-amperes; empty unless asked for
    PowerKinds powerKinds;
    std::optional<ComparedTraces> compared;  // none unless a second meter is shown
};

// Moves every point of `trace` by `dx` along the time axis.
void ShiftTrace(ChannelTrace& trace, double dx);

// The time axis' unit, so the chart can label it.
struct TimeAxis {
    double unitMs;
    const char* unit;  // "s"
};

// Seconds for a view up to two minutes, minutes up to two hours, hours beyond.
const TimeAxis& TimeAxisFor(std::int64_t spanMs);

// Every time below is the monotonic clock's (TrendSample::monotonicMs): a wall clock set back or
// forward neither hides readings nor moves them.
class CTraceBuilder {
  public:
    // Samples at times (ms) from `beginMs` to `endMs` land on `columns` pixel columns; x is drawn
    // in `axis` units counted from `originMs`. The power is traced `withPower` only.
    CTraceBuilder(std::int64_t beginMs, std::int64_t endMs, int columns, std::int64_t originMs,
                  const TimeAxis& axis, bool withPower = false);

    void Add(std::int64_t timeMs, const MeterReading& reading);
    TrendTraces Take();

  private:
    double X(std::int64_t timeMs) const;

    std::int64_t originMs_;
    double unitMs_;
    bool withPower_;
    CTraceReducer voltage_;
    CTraceReducer current_;
    CTraceReducer power_;
    PowerKinds powerKinds_;
};

// The history from `beginMs` to `endMs` on `columns` columns, x in `axis` units from `originMs`.
TrendTraces TracesBetween(const CTrendHistory& history, std::int64_t beginMs, std::int64_t endMs,
                          int columns, std::int64_t originMs, const TimeAxis& axis,
                          bool withPower = false);

// The last `spanMs` before `nowMs` of the history, drawn with x counted back from `nowMs`.
TrendTraces RecentTraces(const CTrendHistory& history, std::int64_t nowMs, std::int64_t spanMs,
                         int columns, bool withPower = false);

// The index of the first sample at or after `timeMs`.
std::size_t FirstAtOrAfter(const CTrendHistory& history, std::int64_t timeMs);
