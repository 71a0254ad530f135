// SPDX-License-Identifier: MIT
#include "trend/trend_rows.h"

#include "trend/trend_traces.h"

std::int64_t CHistoryRows::Select(std::int64_t beginMs, std::int64_t endMs, Stamp at) {
    toMonotonic_ = MonotonicMs(at) - WallMs(at);
    const std::size_t first = FirstAtOrAfter(history_, beginMs + toMonotonic_);
    const std::size_t end = FirstAtOrAfter(history_, endMs + toMonotonic_ + 1);
    first_ = history_.Added() - history_.Size() + first;
    count_ = end > first ? static_cast<std::int64_t>(end - first) : 0;
    return count_;
}

std::optional<TimedReading> CHistoryRows::Row(std::int64_t index) {
    if (index < 0 || index >= count_) {
        return std::nullopt;
    }
    const std::uint64_t sequence = first_ + static_cast<std::uint64_t>(index);
    const std::uint64_t firstKept = history_.Added() - history_.Size();
    if (sequence < firstKept) {
        return std::nullopt;
    }
    const TrendSample& sample = history_.At(static_cast<std::size_t>(sequence - firstKept));
    return TimedReading{sample.timeMs, sample.reading};
}

std::int64_t CHistoryRows::RowAt(std::int64_t wallMs) {
    const std::size_t at = FirstAtOrAfter(history_, wallMs + toMonotonic_);
    const std::uint64_t sequence = history_.Added() - history_.Size() + at;
    if (sequence <= first_) {
        return 0;
    }
    return std::min<std::int64_t>(count_, static_cast<std::int64_t>(sequence - first_));
}
