// SPDX-License-Identifier: MIT
#include "trend/range_summary.h"

#include "trend/trend_traces.h"

ChannelFigures FiguresOf(const CValueStats& stats) {
    return {stats.Count(), stats.Min(), stats.Max(), stats.Mean()};
}

void CRangeChannel::Rescale(int exponent) {
    if (count_ == 0) {
        sumExponent_ = exponent;
    } else if (exponent < sumExponent_) {
        sum_ = ExactValue{sum_, sumExponent_}.CountAt(exponent);
        sumExponent_ = exponent;
    }
}

void CRangeChannel::Add(const ExactValue& value) {
    AddBucket(1, value.count, value.count, value.count, value.exponent);
}

void CRangeChannel::AddBucket(std::int64_t count, std::int64_t min, std::int64_t max,
                              std::int64_t sum, int exponent) {
    if (count <= 0) {
        return;
    }
    const ExactValue low{min, exponent};
    const ExactValue high{max, exponent};
    Rescale(exponent);
    if (count_ == 0 || low < min_) {
        min_ = low;
    }
    if (count_ == 0 || max_ < high) {
        max_ = high;
    }
    sum_ += ExactValue{sum, exponent}.CountAt(sumExponent_);
    count_ += count;
}

ChannelFigures CRangeChannel::Figures() const {
    if (count_ == 0) {
        return {};
    }
    // All three at one step, so that their columns read alike where the buckets' step is finer
    // than the readings'.
    const auto atSum = [&](const ExactValue& value) {
        return ExactValue{value.CountAt(sumExponent_), sumExponent_};
    };
    return {count_, atSum(min_), atSum(max_), ExactValue{sum_ / count_, sumExponent_}};
}

EnergyTotals RangeFigures::Totals() const {
    EnergyTotals totals = power.Totals();
    totals.chargeAh += estimatedTotals.chargeAh;
    totals.energyWh += estimatedTotals.energyWh;
    totals.energyVAh += estimatedTotals.energyVAh;
    totals.runMs += estimatedTotals.runMs;
    totals.readings += estimatedTotals.readings;
    return totals;
}

RangeFigures HistoryFigures(const CTrendHistory& history, std::int64_t fromMs, std::int64_t toMs) {
    RangeFigures figures;
    for (std::size_t i = FirstAtOrAfter(history, fromMs);
         i < history.Size() && history.At(i).monotonicMs <= toMs; ++i) {
        const TrendSample& sample = history.At(i);
        const SiReading si = ToSiUnits(sample.reading);
        figures.voltage.Add(si.volts);
        if (si.amperes) {
            figures.current.Add(*si.amperes);
        }
        figures.power.Add(sample.monotonicMs, sample.reading);
    }
    return figures;
}
