// SPDX-License-Identifier: MIT
#pragma once
// Count, smallest, largest and mean of a run of exact values.

#include <cstdint>
#include <optional>

#include "meter/reading_si.h"

class CValueStats {
  public:
    void Add(const ExactValue& value);
    void Reset() { *this = CValueStats(); }

    std::int64_t Count() const { return count_; }
    // None until the first value.
    std::optional<ExactValue> Min() const;
    std::optional<ExactValue> Max() const;
    // Truncated toward zero at the finest step seen, like the texts.
    std::optional<ExactValue> Mean() const;

  private:
    std::int64_t count_ = 0;
    ExactValue min_;
    ExactValue max_;
    // At the finest exponent seen; 2^31 counts of 10^-5 a frame leave room for years of frames.
    std::int64_t sum_ = 0;
    int sumExponent_ = 0;
};
