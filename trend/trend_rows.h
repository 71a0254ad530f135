// SPDX-License-Identifier: MIT
#pragma once
// The readings of the range in view as the rows of a table, read a row at a time so that a range
// of millions shows as quickly as one of ten: from the history store where the view is read from
// it, from the kept hour otherwise.

#include <cstdint>
#include <optional>

#include "sinks/clock.h"
#include "trend/trend_history.h"
#include "trend/trend_store.h"

class ITrendRows {
  public:
    virtual ~ITrendRows() = default;
    // The readings from `beginMs` to `endMs`, wall (store) times, as of `at`: the kept hour
    // places a wall range on its monotonic clock by the difference of the two at that moment.
    // Returns how many there are.
    virtual std::int64_t Select(std::int64_t beginMs, std::int64_t endMs, Stamp at) = 0;
    virtual std::int64_t Count() const = 0;
    // Row `index`, 0 the oldest; none once it is no longer there.
    virtual std::optional<TimedReading> Row(std::int64_t index) = 0;
    // The row of the first reading at or after wall time `wallMs`; Count() when none is.
    virtual std::int64_t RowAt(std::int64_t wallMs) = 0;
};

// The kept hour's readings. Rows keep their reading while the history goes on: a row the history
// has overwritten since Select is none.
class CHistoryRows final : public ITrendRows {
  public:
    explicit CHistoryRows(const CTrendHistory& history) : history_(history) {}

    std::int64_t Select(std::int64_t beginMs, std::int64_t endMs, Stamp at) override;
    std::int64_t Count() const override { return count_; }
    std::optional<TimedReading> Row(std::int64_t index) override;
    std::int64_t RowAt(std::int64_t wallMs) override;

  private:
    const CTrendHistory& history_;
    std::uint64_t first_ = 0;  // the sequence number of row 0
    std::int64_t count_ = 0;
    std::int64_t toMonotonic_ = 0;
};
