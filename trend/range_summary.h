// SPDX-License-Identifier: MIT
#pragma once
// The summary of a range of readings: count, min, max and mean of each channel, the power's, and
// what the readings add up to. Over a long range of the store the channels come exactly from its
// minute and hour summaries, the power from the floating point sums those keep, and charge and
// energy are estimated from them.

#include <cstdint>
#include <optional>

#include "energy/power_summary.h"
#include "meter/reading_si.h"
#include "meter/value_stats.h"
#include "trend/trend_history.h"

struct ChannelFigures {
    std::int64_t count = 0;
    std::optional<ExactValue> min;
    std::optional<ExactValue> max;
    std::optional<ExactValue> mean;
};

ChannelFigures FiguresOf(const CValueStats& stats);

// One channel over single values and whole buckets alike; the sum at the finest step seen.
class CRangeChannel {
  public:
    void Add(const ExactValue& value);
    // `count` values of step 10^`exponent` from `min` to `max` adding up to `sum`.
    void AddBucket(std::int64_t count, std::int64_t min, std::int64_t max, std::int64_t sum,
                   int exponent);
    ChannelFigures Figures() const;

  private:
    void Rescale(int exponent);

    std::int64_t count_ = 0;
    ExactValue min_;
    ExactValue max_;
    std::int64_t sum_ = 0;
    int sumExponent_ = 0;
};

// A power channel as the store's summaries keep it: floating point, in W or VA.
struct SummedPower {
    std::int64_t count = 0;
    double min = 0;
    double max = 0;
    double sum = 0;

    void Add(std::int64_t bucketCount, double bucketMin, double bucketMax, double bucketSum);
};

struct RangeFigures {
    CRangeChannel voltage;
    CRangeChannel current;
    // The power and totals of the readings read one by one.
    CPowerSummary power;
    // The power of the summaries' whole buckets, by kind.
    SummedPower summedWatts;
    SummedPower summedVoltAmperes;
    // What the summaries add: none where the range was read reading by reading.
    bool estimated = false;
    EnergyTotals estimatedTotals;

    EnergyTotals Totals() const;
    // The power of kind `kind` over the readings and the buckets together, to the microwatt
    // where buckets are in it.
    ChannelFigures PowerFigures(PowerKind kind) const;
    std::int64_t PowerCount(PowerKind kind) const;
};

// The kept hour's readings from monotonic time `fromMs` to `toMs`.
RangeFigures HistoryFigures(const CTrendHistory& history, std::int64_t fromMs, std::int64_t toMs);
