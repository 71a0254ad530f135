// SPDX-License-Identifier: MIT
#pragma once
// The history store's readings of the range in view as table rows, a page at a time: the pages
// near the rows last shown are kept, so that scrolling reads each page once.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/reading_pages.h"
#include "trend/store_traces.h"
#include "trend/trend_rows.h"

class CStoreRows final : public ITrendRows {
  public:
    // The meters `traces` reads are the ones whose rows are read, as they are at each Select;
    // it outlives this.
    explicit CStoreRows(const CStoreTraces& traces) : traces_(traces) {}

    // Read only, beside the program writing it. Empty when open, else why not.
    std::string Open(const std::string& path) { return pages_.Open(path); }

    // The store's times are its timeline's; up to a little before `at` no writer adds to them.
    std::int64_t Select(std::int64_t beginMs, std::int64_t endMs, Stamp at) override;
    std::int64_t Count() const override { return pages_.Count(); }
    std::optional<TimedReading> Row(std::int64_t index) override;
    std::int64_t RowAt(std::int64_t wallMs) override { return pages_.PlaceOf(wallMs); }

  private:
    const CStoreTraces& traces_;
    CReadingPages pages_;
    std::map<std::int64_t, std::vector<TimedReading>> cache_;  // by page number
};
