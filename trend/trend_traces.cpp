// SPDX-License-Identifier: MIT
#include "trend/trend_traces.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "energy/reading_channels.h"
#include "meter/reading_si.h"

namespace {

// Turns stored readings into voltage and current traces ready to draw. RecentTraces chooses the
// unit and origin of x and calls TracesBetween, which finds its first sample by binary search and
// feeds a CTraceBuilder from there. The builder converts each reading to SI units and passes it to
// one reducer per channel, until Take collects both. The search and the early end of the loop both
// rely on the history being in time order.
struct TimeAxisRow {
    std::int64_t upToSpanMs;
    TimeAxis axis;
};

// Rows must stay in ascending order, as the first that fits wins: 120000 ms is still drawn in
// seconds, 120001 ms in minutes.
constexpr TimeAxisRow kTimeAxes[] = {
    {120000, {1000.0, "s"}},      // up to two minutes
    {7200000, {60000.0, "min"}},  // up to two hours
    {std::numeric_limits<std::int64_t>::max(), {3600000.0, "h"}},
};

}  // namespace

ChannelTrace TakeChannel(CTraceReducer& reducer) {
    ChannelTrace trace;
    // Read before Take(), which leaves the reducer empty.
    trace.any = reducer.Any();
    trace.low = reducer.Low();
    trace.high = reducer.High();
    trace.segments = reducer.Take();
    return trace;
}

const TimeAxis& TimeAxisFor(std::int64_t spanMs) {
    for (const TimeAxisRow& row : kTimeAxes) {
        if (spanMs <= row.upToSpanMs) {
            return row.axis;
        }
    }
    // The last row's limit is the largest int64, so the loop has returned by now.
    return std::prev(std::end(kTimeAxes))->axis;
}

CTraceBuilder::CTraceBuilder(std::int64_t beginMs, std::int64_t endMs, int columns,
                             std::int64_t originMs, const TimeAxis& axis, bool withPower)
    : originMs_(originMs),
      unitMs_(axis.unitMs),
      withPower_(withPower),
      voltage_({X(beginMs), X(endMs), columns, static_cast<double>(kTrendGapMs) / axis.unitMs}),
      current_({X(beginMs), X(endMs), columns, static_cast<double>(kTrendGapMs) / axis.unitMs}),
      power_({X(beginMs), X(endMs), columns, static_cast<double>(kTrendGapMs) / axis.unitMs}) {}

double CTraceBuilder::X(std::int64_t timeMs) const {
    return static_cast<double>(timeMs - originMs_) / unitMs_;
}

void CTraceBuilder::Add(std::int64_t timeMs, const MeterReading& reading) {
    const SiReading si = ToSiUnits(reading);
    const double x = X(timeMs);
    voltage_.Add(x, si.volts.ToDouble());
    current_.Add(x, si.amperes ? si.amperes->ToDouble() : std::nan(""));
    if (!withPower_) {
        return;
    }
    const std::optional<PowerSample> power = ChannelsOf(reading).power;
    power_.Add(x, power ? power->value : std::nan(""));
    if (power) {
        (power->kind == PowerKind::kWatts ? powerKinds_.watts : powerKinds_.voltAmperes) = true;
    }
}

TrendTraces CTraceBuilder::Take() {
    TrendTraces traces{TakeChannel(voltage_), TakeChannel(current_), TakeChannel(power_),
                       powerKinds_, std::nullopt};
    powerKinds_ = {};
    return traces;
}

std::size_t FirstAtOrAfter(const CTrendHistory& history, std::int64_t timeMs) {
    std::size_t first = 0;
    std::size_t last = history.Size();
    while (first < last) {
        const std::size_t mid = first + (last - first) / 2;
        if (history.At(mid).monotonicMs < timeMs) {
            first = mid + 1;
        } else {
            last = mid;
        }
    }
    return first;
}

TrendTraces TracesBetween(const CTrendHistory& history, std::int64_t beginMs, std::int64_t endMs,
                          int columns, std::int64_t originMs, const TimeAxis& axis,
                          bool withPower) {
    CTraceBuilder builder(beginMs, endMs, columns, originMs, axis, withPower);
    const std::size_t first = FirstAtOrAfter(history, beginMs);
    // One sample before the view carries the line to its left edge.
    for (std::size_t i = first > 0 ? first - 1 : 0; i < history.Size(); ++i) {
        const TrendSample& sample = history.At(i);
        if (sample.monotonicMs > endMs) {
            break;
        }
        builder.Add(sample.monotonicMs, sample.reading);
    }
    return builder.Take();
}

TrendTraces RecentTraces(const CTrendHistory& history, std::int64_t nowMs, std::int64_t spanMs,
                         int columns, bool withPower) {
    return TracesBetween(history, nowMs - spanMs, nowMs, columns, nowMs, TimeAxisFor(spanMs),
                         withPower);
}

void ShiftTrace(ChannelTrace& trace, double dx) {
    for (TraceSegment& segment : trace.segments) {
        for (TracePoint& point : segment.points) {
            point.x += dx;
        }
        for (TraceColumn& column : segment.columns) {
            column.x += dx;
        }
    }
}
