// SPDX-License-Identifier: MIT
#include "history/reading_pages.h"

#include <algorithm>
#include <limits>

#include "history/history_row.h"

namespace {

// The rows of a range of the meters whose bits are set in ?3 (a reading's meter is its key's low
// bits; -1, every meter, is not shifted for each row).
constexpr const char* kCountSql =
    "SELECT count(*) FROM reading WHERE k BETWEEN ?1 AND ?2 AND (?3 = -1 OR (?3 >> (k & 63)) & 1)";
constexpr const char* kPageSql =
    "SELECT k, v, i, f FROM reading WHERE k BETWEEN ?1 AND ?2 "
    "AND (?3 = -1 OR (?3 >> (k & 63)) & 1) "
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
    settled_.reset();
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

std::int64_t CReadingPages::CountKeys(std::int64_t fromKey, std::int64_t toKey) {
    if (fromKey > toKey) {
        return 0;
    }
    countQuery_.Bind(1, fromKey).Bind(2, toKey).Bind(3, meters_);
    std::int64_t count = 0;
    if (countQuery_.Step() == SQLITE_ROW) {
        count = countQuery_.Int(0);
        countQuery_.Reset();
    }
    return count;
}

std::int64_t CReadingPages::Select(std::int64_t meters, std::int64_t fromMs, std::int64_t toMs,
                                   std::int64_t settledMs) {
    const std::int64_t fromKey = ReadingKey(ClampTime(fromMs), 0);
    const std::int64_t toKey = ReadingKey(ClampTime(toMs), kMaxMeterId);
    const std::int64_t settledTo = std::min(toKey, ReadingKey(ClampTime(settledMs), kMaxMeterId));
    // Meters that cover every one in the store are no filter: a test on each row doubles a count.
    if (db_ != nullptr && meters != kEveryMeter) {
        std::uint64_t present = 0;
        CStatement ids;
        if (ids.Prepare(db_, "SELECT id FROM meter") == SQLITE_OK) {
            while (ids.Step() == SQLITE_ROW) {
                present |= std::uint64_t{1} << (ids.Int(0) & kMaxMeterId);
            }
        }
        if ((static_cast<std::uint64_t>(meters) & present) == present) {
            meters = kEveryMeter;
        }
    }
    const bool reuse = db_ != nullptr && meters == meters_ && settled_ && fromKey <= toKey &&
                       fromKey <= settled_->toKey && settledTo >= settled_->fromKey &&
                       fromKey <= settledTo;
    meters_ = meters;
    steps_.clear();
    count_ = 0;
    if (db_ == nullptr || toKey < fromKey) {
        fromKey_ = fromKey;
        toKey_ = toKey;
        marks_.clear();
        settled_.reset();
        return 0;
    }
    CStatement steps;
    if (steps.Prepare(db_,
                      "SELECT meter, t, skew FROM clock_step WHERE t <= ?1 ORDER BY meter, t") ==
        SQLITE_OK) {
        steps.Bind(1, KeyTime(toKey));
        while (steps.Step() == SQLITE_ROW) {
            steps_[static_cast<int>(steps.Int(0))].emplace_back(steps.Int(1), steps.Int(2));
        }
    }
    // The part of the range no writer adds to any more is counted from the last one's by what
    // the edges moved over, so a browsing step counts the readings it passes, not all of them.
    Settled settled{fromKey, settledTo, 0};
    std::int64_t shift = 0;
    if (reuse) {
        const Settled& last = *settled_;
        shift = fromKey > last.fromKey ? -CountKeys(last.fromKey, fromKey - 1)
                                       : CountKeys(fromKey, last.fromKey - 1);
        settled.count = last.count + shift + CountKeys(last.toKey + 1, settledTo) -
                        CountKeys(settledTo + 1, last.toKey);
    } else {
        settled.count = CountKeys(fromKey, settledTo);
    }
    count_ = std::max<std::int64_t>(0, settled.count) +
             CountKeys(std::max(fromKey, settledTo + 1), toKey);
    // The places already found keep their readings where those are still in the range.
    std::map<std::int64_t, std::int64_t> marks;
    if (reuse) {
        for (const auto& [place, key] : marks_) {
            if (key >= fromKey && key <= toKey && place + shift >= 0) {
                marks.emplace(place + shift, key);
            }
        }
    }
    marks_ = std::move(marks);
    settled_ = fromKey <= settledTo ? std::optional<Settled>(settled) : std::nullopt;
    fromKey_ = fromKey;
    toKey_ = toKey;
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
    pageQuery_.Bind(1, fromKey)
        .Bind(2, toKey_)
        .Bind(3, meters_)
        .Bind(4, rows)
        .Bind(5, first - from);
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
    // Counted from the nearest place before it whose reading is known.
    std::int64_t from = 0;
    std::int64_t fromKey = fromKey_;
    for (const auto& [markPlace, markKey] : marks_) {
        if (markKey >= key) {
            break;
        }
        from = markPlace;
        fromKey = markKey;
    }
    const std::int64_t place = from + CountKeys(fromKey, key - 1);
    // The reading there, so that the page read next starts from it.
    pageQuery_.Bind(1, key).Bind(2, toKey_).Bind(3, meters_).Bind(4, 1).Bind(5, 0);
    if (pageQuery_.Step() == SQLITE_ROW) {
        marks_[place] = pageQuery_.Int(0);
        pageQuery_.Reset();
    }
    return place;
}
