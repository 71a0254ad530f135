// SPDX-License-Identifier: MIT
#pragma once
// The history store: one SQLite file in WAL mode that several programs may write at once. A write
// is one transaction: the readings, the events, the clock's steps and the minute and hour
// summaries together, so a store is never half a batch ahead of its summaries. A file that is not
// a store of this program, or of a newer one, is never changed; a damaged store is kept under a
// new name before a fresh one starts in its place.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "history/history_timeline.h"
#include "history/history_types.h"
#include "history/sqlite_statement.h"

enum class StoreFault {
    kNone,
    kFolder,    // a folder stands where the file should be
    kForeign,   // not a store of this program: left as it is
    kNewer,     // a newer version of the program wrote it
    kDamaged,   // kept under a new name; a fresh store started
    kReadOnly,  // the file or its folder cannot be written
    kLocked,    // another program holds it longer than the wait
    kFull,      // no room on the disk
    kMissing,   // no such file, when only reading
    kOther,
};

struct StoreStatus {
    StoreFault fault = StoreFault::kNone;
    std::string message;  // one sentence for the user; empty when all is well
    std::string keptAs;   // where a damaged store went
    bool ok() const { return fault == StoreFault::kNone; }
};

class CHistoryStore {
  public:
    enum class Mode { kWrite, kRead };

    CHistoryStore() = default;
    ~CHistoryStore();
    CHistoryStore(const CHistoryStore&) = delete;
    CHistoryStore& operator=(const CHistoryStore&) = delete;

    // Opens `path`, making a fresh store where there is none (in kWrite); how long a lock by
    // another writer is waited for.
    StoreStatus Open(const std::string& path, Mode mode = Mode::kWrite,
                     std::chrono::milliseconds busyWait = std::chrono::milliseconds(2000));
    bool IsOpen() const { return db_ != nullptr; }
    void Close();
    const std::string& Path() const { return path_; }

    // One transaction for all of `batches`. On failure nothing of them is in the store, and the
    // same batches may be written again.
    StoreStatus Write(const std::vector<HistoryBatch>& batches);
    // Deletes, in one short transaction, at most `limit` of each: readings before `beforeMs` on
    // the timeline, summaries whose bucket ended by then, events before it. `more` tells whether
    // anything older is left. The clock's steps stay: later readings' stamps rest on them.
    StoreStatus DeleteBefore(std::int64_t beforeMs, int limit, bool& more);

    std::vector<StoredMeter> Meters();
    // The readings of `meter` (0: every meter) with fromMs <= time <= toMs, in time order.
    using ReadingVisitor = std::function<bool(const StoredReading&)>;  // false stops
    StoreStatus ReadReadings(int meter, std::int64_t fromMs, std::int64_t toMs,
                             const ReadingVisitor& visit);
    std::vector<TierRow> ReadTier(int meter, std::int64_t spanMs, std::int64_t fromMs,
                                  std::int64_t toMs);
    // Whether the summaries keep the power: not in a store of version 2 or before read as it is.
    bool TiersKeepPower() const { return tierPower_; }
    std::vector<StoredEvent> ReadEvents(int meter, std::int64_t fromMs, std::int64_t toMs);
    // The alarms' rises, clears and acknowledgements of `meter` (0: every meter) in time order.
    std::vector<StoredAlarm> ReadAlarms(int meter, std::int64_t fromMs, std::int64_t toMs);
    // The meter's energy totals as last written; none when none were.
    std::optional<EnergyTotals> ReadEnergy(int meter);
    // The first and last time of `meter`'s readings (0: every meter); none without readings.
    std::optional<std::pair<std::int64_t, std::int64_t>> TimeSpan(int meter);

  private:
    StoreStatus OpenFile(Mode mode, std::chrono::milliseconds busyWait);
    // The tables of a new store, unless another writer made them first.
    int CreateSchema();
    // An older store made one of this version, unless another writer did first.
    int Migrate();
    StoreStatus Prepare();
    StoreStatus Fault(int result, const std::string& doing);
    StoreStatus KeepDamaged();
    // The summaries a transaction adds to, by span, meter and start.
    using TierMap = std::map<std::tuple<std::int64_t, int, std::int64_t>, TierRow>;
    StoreStatus WriteBatch(const HistoryBatch& batch, TierMap& tiers);
    StoreStatus WriteTiers(const TierMap& tiers);
    int WriteAlarms(const HistoryBatch& batch, int meter, CTimeline& timeline);
    // The meter's id, registered if new.
    int MeterId(const MeterIdentity& meter, int& result);
    int ResumeTimeline(int meter, CTimeline& timeline);

    std::string path_;
    Mode mode_ = Mode::kWrite;
    sqlite3* db_ = nullptr;
    std::map<std::pair<std::string, std::string>, int> meterIds_;
    std::map<int, CTimeline> timelines_;
    bool tierPower_ = false;

    CStatement begin_, commit_, rollback_;
    CStatement findMeter_, addMeter_;
    CStatement addReading_, addStep_, addEvent_, mergeTier_;
    CStatement addAlarm_, keepEnergy_;
    CStatement lastKey_, lastSkew_;
    CStatement dropReadings_, dropTiers_, dropEvents_;
};
