// SPDX-License-Identifier: MIT
#include "trend/store_rows.h"

namespace {

// A page is a few screens of rows; a few dozen pages stay, a few hundred kilobytes.
constexpr int kPageRows = 256;
constexpr std::size_t kKeptPages = 32;
// Readings older than this are all in the store: its writers write once a status period.
constexpr std::int64_t kSettleMs = 10000;

}  // namespace

std::int64_t CStoreRows::Select(std::int64_t beginMs, std::int64_t endMs, Stamp at) {
    cache_.clear();
    return pages_.Select(traces_.MeterMask(), beginMs, endMs, WallMs(at) - kSettleMs);
}

std::optional<TimedReading> CStoreRows::Row(std::int64_t index) {
    if (index < 0 || index >= Count()) {
        return std::nullopt;
    }
    const std::int64_t page = index / kPageRows;
    auto found = cache_.find(page);
    if (found == cache_.end()) {
        if (cache_.size() >= kKeptPages) {
            // The page furthest from this one goes: the view moves on from where it was.
            const auto first = cache_.begin();
            const auto last = std::prev(cache_.end());
            cache_.erase(page - first->first > last->first - page ? first : last);
        }
        std::vector<TimedReading> rows;
        for (const StoredReading& stored : pages_.Read(page * kPageRows, kPageRows)) {
            rows.push_back({stored.utcMs, stored.reading});
        }
        found = cache_.emplace(page, std::move(rows)).first;
    }
    const auto at = static_cast<std::size_t>(index % kPageRows);
    if (at >= found->second.size()) {
        return std::nullopt;
    }
    return found->second[at];
}
