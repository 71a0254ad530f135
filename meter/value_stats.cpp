// SPDX-License-Identifier: MIT
#include "meter/value_stats.h"

// Keeps the smallest, the largest and an integer sum of exact values; the division waits until
// Mean is asked for.
void CValueStats::Add(const ExactValue& value) {
    if (count_ == 0) {
        min_ = max_ = value;
        sum_ = value.count;
        sumExponent_ = value.exponent;
        count_ = 1;
        return;
    }
    if (value < min_) {
        min_ = value;
    }
    if (max_ < value) {
        max_ = value;
    }
    // The sum must be at least as fine as the new value before adding: a sum of 15 at 10^-1
    // becomes 150 when a value at 10^-2 arrives.
    if (value.exponent < sumExponent_) {
        sum_ = ExactValue{sum_, sumExponent_}.CountAt(value.exponent);
        sumExponent_ = value.exponent;
    }
    sum_ += value.CountAt(sumExponent_);
    ++count_;
}

std::optional<ExactValue> CValueStats::Min() const {
    return count_ == 0 ? std::nullopt : std::optional<ExactValue>(min_);
}

std::optional<ExactValue> CValueStats::Max() const {
    return count_ == 0 ? std::nullopt : std::optional<ExactValue>(max_);
}

std::optional<ExactValue> CValueStats::Mean() const {
    if (count_ == 0) {
        return std::nullopt;
    }
    return ExactValue{sum_ / count_, sumExponent_};
}
