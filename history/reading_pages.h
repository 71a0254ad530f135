// SPDX-License-Identifier: MIT
#pragma once
// The readings of one range of the store by their place in it, as a table that shows a row at a
// time reads them: the range's count, and any run of rows from any place. A jump far into the
// range steps over the rows before it once; from then on the pages near a place already read
// start from the key remembered there.

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/history_types.h"
#include "history/sqlite_statement.h"

class CReadingPages {
  public:
    static constexpr std::int64_t kEveryMeter = -1;

    CReadingPages() = default;
    ~CReadingPages();
    CReadingPages(const CReadingPages&) = delete;
    CReadingPages& operator=(const CReadingPages&) = delete;

    // Read only, beside any program writing the store. Empty when open, else why not.
    std::string Open(const std::string& path);
    bool IsOpen() const { return db_ != nullptr; }
    void Close();

    // The readings of the meters whose ids are the bits set in `meters` (kEveryMeter, or
    // 1 << id for each) with fromMs <= time <= toMs, on the timeline;
    // returns how many there are. Up to `settledMs` no writer adds readings any more: what the
    // last range counted there is counted again only where the range moved.
    std::int64_t Select(std::int64_t meters, std::int64_t fromMs, std::int64_t toMs,
                        std::int64_t settledMs = 0);
    std::int64_t Count() const { return count_; }
    // At most `rows` readings from place `first` (0: the range's oldest) on, oldest first.
    std::vector<StoredReading> Read(std::int64_t first, int rows);
    // The place of the first reading at or after `timeMs`; Count() when there is none.
    std::int64_t PlaceOf(std::int64_t timeMs);

  private:
    struct Settled {
        std::int64_t fromKey;
        std::int64_t toKey;
        std::int64_t count;
    };
    std::int64_t CountKeys(std::int64_t fromKey, std::int64_t toKey);
    std::int64_t SkewAt(int meter, std::int64_t timeMs) const;

    sqlite3* db_ = nullptr;
    CStatement countQuery_, pageQuery_;
    std::int64_t meters_ = kEveryMeter;
    std::int64_t fromKey_ = 0;
    std::int64_t toKey_ = -1;
    std::int64_t count_ = 0;
    std::optional<Settled> settled_;  // the last range's part up to its settled time
    // A place and the key of the reading there, for the pages read so far.
    std::map<std::int64_t, std::int64_t> marks_;
    // Each meter's clock steps up to the range's end: (time, skew), in time order.
    std::map<int, std::vector<std::pair<std::int64_t, std::int64_t>>> steps_;
};
