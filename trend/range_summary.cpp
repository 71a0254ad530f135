// SPDX-License-Identifier: MIT
#include "trend/range_summary.h"

#include <algorithm>
#include <cmath>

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

void SummedPower::Add(std::int64_t bucketCount, double bucketMin, double bucketMax,
                      double bucketSum) {
    if (bucketCount <= 0) {
        return;
    }
    min = count == 0 ? bucketMin : std::min(min, bucketMin);
    max = count == 0 ? bucketMax : std::max(max, bucketMax);
    count += bucketCount;
    sum += bucketSum;
}

std::int64_t RangeFigures::PowerCount(PowerKind kind) const {
    const SummedPower& summed = kind == PowerKind::kWatts ? summedWatts : summedVoltAmperes;
    return power.Of(kind).Count() + summed.count;
}

ChannelFigures RangeFigures::PowerFigures(PowerKind kind) const {
    const CValueStats& read = power.Of(kind);
    const SummedPower& summed = kind == PowerKind::kWatts ? summedWatts : summedVoltAmperes;
    if (summed.count == 0) {
        return FiguresOf(read);
    }
    // Microwatts: finer than the store's power is worth beside the readings' exact digits.
    constexpr int kExponent = -6;
    const auto exact = [](double watts) {
        return ExactValue{std::llround(watts * 1e6), kExponent};
    };
    double low = summed.min;
    double high = summed.max;
    double sum = summed.sum;
    if (read.Count() > 0) {
        low = std::min(low, read.Min()->ToDouble());
        high = std::max(high, read.Max()->ToDouble());
        sum += read.Mean()->ToDouble() * static_cast<double>(read.Count());
    }
    const std::int64_t count = read.Count() + summed.count;
    return {count, exact(low), exact(high), exact(sum / static_cast<double>(count))};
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
