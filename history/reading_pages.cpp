// SPDX-License-Identifier: MIT
#include "history/reading_pages.h"

#include <algorithm>
#include <limits>

#include "history/history_row.h"

namespace {

// The rows of a range: the meter's alone where one is asked for.
constexpr const char* kCountSql =
    "SELECT count(*) FROM reading WHERE k BETWEEN ?1 AND ?2 AND (?3 = 0 OR (k & 63) = ?3)";
constexpr const char* kPageSql =
    "SELECT k, v, i, f FROM reading WHERE k BETWEEN ?1 AND ?2 AND (?3 = 0 OR (k & 63) = ?3) "
    "ORDER BY k LIMIT ?4 OFFSET ?5";
constexpr int kBusyWaitMs = 2000;

std::int64_t ClampTime(std::int64_t timeMs) {
    constexpr std::int64_t kLast =
        std::numeric_limits<std::int64_t>::max() / (1 << kMeterKeyBits) - 1;
    return std::clamp<std::int64_t>(timeMs, 0, kLast);
}

}  // namespace

CReadingPages::~CReadingPages() {
    Close();
}

void CReadingPages::Close() {
    countQuery_.Finalize();
    pageQuery_.Finalize();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    count_ = 0;
    marks_.clear();
}

std::string CReadingPages::Open(const std::string& path) {
    Close();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        Close();
        return reason;
    }
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    if (countQuery_.Prepare(db_, kCountSql) != SQLITE_OK ||
        pageQuery_.Prepare(db_, kPageSql) != SQLITE_OK) {
        std::string reason = sqlite3_errmsg(db_);
        Close();
        return reason;
    }
    return {};
}

std::int64_t CReadingPages::Select(int meter, std::int64_t fromMs, std::int64_t toMs) {
    meter_ = meter;
    fromKey_ = ReadingKey(ClampTime(fromMs), 0);
    toKey_ = ReadingKey(ClampTime(toMs), kMaxMeterId);
    marks_.clear();
    count_ = 0;
    steps_.clear();
    if (db_ == nullptr || toKey_ < fromKey_) {
        return 0;
    }
    CStatement steps;
    if (steps.Prepare(db_,
                      "SELECT meter, t, skew FROM clock_step WHERE t <= ?1 ORDER BY meter, t") ==
        SQLITE_OK) {
        steps.Bind(1, KeyTime(toKey_));
        while (steps.Step() == SQLITE_ROW) {
            steps_[static_cast<int>(steps.Int(0))].emplace_back(steps.Int(1), steps.Int(2));
        }
    }
    countQuery_.Bind(1, fromKey_).Bind(2, toKey_).Bind(3, meter_);
    if (countQuery_.Step() == SQLITE_ROW) {
        count_ = countQuery_.Int(0);
        countQuery_.Reset();
    }
    return count_;
}

std::int64_t CReadingPages::SkewAt(int meter, std::int64_t timeMs) const {
    const auto found = steps_.find(meter);
    if (found == steps_.end()) {
        return 0;
    }
    const auto& steps = found->second;
    const auto after =
        std::upper_bound(steps.begin(), steps.end(), timeMs,
                         [](std::int64_t t, const auto& step) { return t < step.first; });
    return after == steps.begin() ? 0 : std::prev(after)->second;
}

std::vector<StoredReading> CReadingPages::Read(std::int64_t first, int rows) {
    std::vector<StoredReading> read;
    if (db_ == nullptr || first < 0 || first >= count_ || rows <= 0) {
        return read;
    }
    // From the nearest place before `first` whose key is known: the rows before it are not
    // stepped over again.
    std::int64_t from = 0;
    std::int64_t fromKey = fromKey_;
    if (auto mark = marks_.upper_bound(first); mark != marks_.begin()) {
        --mark;
        from = mark->first;
        fromKey = mark->second;
    }
    pageQuery_.Bind(1, fromKey).Bind(2, toKey_).Bind(3, meter_).Bind(4, rows).Bind(5, first - from);
    read.reserve(static_cast<std::size_t>(rows));
    while (pageQuery_.Step() == SQLITE_ROW) {
        const std::int64_t key = pageQuery_.Int(0);
        StoredReading row;
        row.meter = KeyMeter(key);
        row.timeMs = KeyTime(key);
        row.utcMs = row.timeMs + SkewAt(row.meter, row.timeMs);
        row.reading.voltage = static_cast<std::int32_t>(pageQuery_.Int(1));
        row.reading.current =
            pageQuery_.IsNull(2) ? 0 : static_cast<std::int32_t>(pageQuery_.Int(2));
        UnpackReadingFlags(pageQuery_.Int(3), row.reading, row.calibrated);
        row.reading.currentKnown = row.reading.currentKnown && !pageQuery_.IsNull(2);
        if (read.empty()) {
            marks_[first] = key;
        }
        read.push_back(row);
    }
    return read;
}

std::int64_t CReadingPages::PlaceOf(std::int64_t timeMs) {
    const std::int64_t key = ReadingKey(ClampTime(timeMs), 0);
    if (db_ == nullptr || key <= fromKey_) {
        return 0;
    }
    if (key > toKey_) {
        return count_;
    }
    countQuery_.Bind(1, fromKey_).Bind(2, key - 1).Bind(3, meter_);
    std::int64_t before = 0;
    if (countQuery_.Step() == SQLITE_ROW) {
        before = countQuery_.Int(0);
        countQuery_.Reset();
    }
    return before;
}
