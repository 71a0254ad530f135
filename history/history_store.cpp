// SPDX-License-Identifier: MIT
#include "history/history_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <tuple>

#include "history/history_row.h"
#include "history/history_schema.h"
#include "history/tier_fill.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";  // and its NUL: the first 16 bytes of a store

// An empty file is one SQLite starts a store in; one that cannot be read is SQLite's to judge.
bool LooksLikeSqlite(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, sizeof kSqliteMagic> head{};
    if (!in) {
        return true;
    }
    in.read(head.data(), head.size());
    return in.gcount() == 0 || (in.gcount() == static_cast<std::streamsize>(head.size()) &&
                                std::memcmp(head.data(), kSqliteMagic, head.size()) == 0);
}

// "20270102T151900Z": when a damaged store was put aside.
std::string UtcNameStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Moves `from` to `to` only if nothing is there: a file of the user's is never overwritten.
bool MoveAside(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Why the store or its folder cannot be written (EROFS, EACCES), or 0.
int WriteDenied(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    for (const fs::path& place : {fs::path(path), folder.empty() ? fs::path(".") : folder}) {
        if (::access(place.c_str(), F_OK) == 0 && ::access(place.c_str(), W_OK) != 0 &&
            errno != ENOENT) {
            return errno;
        }
    }
    return 0;
}

std::int64_t ClampKeyTime(std::int64_t timeMs) {
    constexpr std::int64_t kLast =
        std::numeric_limits<std::int64_t>::max() / (1 << kMeterKeyBits) - 1;
    return std::clamp<std::int64_t>(timeMs, 0, kLast);
}

struct FaultText {
    StoreFault fault;
    const char* text;
};

constexpr FaultText kFaultTexts[] = {
    {StoreFault::kFolder, "is a folder, not a history store"},
    {StoreFault::kForeign, "is not a history store of TolvexUSB; it is left as it is"},
    {StoreFault::kNewer, "was written by a newer version of TolvexUSB; it is left as it is"},
    {StoreFault::kDamaged, "was damaged"},
    {StoreFault::kReadOnly, "cannot be written"},
    {StoreFault::kLocked, "is locked by another program"},
    {StoreFault::kFull, "cannot grow: the disk is full"},
    {StoreFault::kMissing, "does not exist"},
    {StoreFault::kOther, "failed"},
};

StoreStatus Status(StoreFault fault, const std::string& path, const std::string& detail = {}) {
    StoreStatus status{fault, {}, {}};
    for (const auto& [kind, text] : kFaultTexts) {
        if (kind == fault) {
            status.message = "history store " + path + " " + text;
        }
    }
    if (!detail.empty()) {
        status.message += " (" + detail + ")";
    }
    return status;
}

}  // namespace

CHistoryStore::~CHistoryStore() {
    Close();
}

void CHistoryStore::Close() {
    for (CStatement* statement :
         {&begin_, &commit_, &rollback_, &findMeter_, &addMeter_, &addReading_, &addStep_,
          &addEvent_, &mergeTier_, &lastKey_, &lastSkew_, &dropReadings_, &dropTiers_, &dropEvents_,
          &addAlarm_, &keepEnergy_}) {
        statement->Finalize();
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    meterIds_.clear();
    timelines_.clear();
}

StoreStatus CHistoryStore::Open(const std::string& path, Mode mode,
                                std::chrono::milliseconds busyWait) {
    Close();
    path_ = path;
    mode_ = mode;
    std::error_code error;
    const fs::file_status what = fs::status(path, error);
    if (fs::is_directory(what)) {
        return Status(StoreFault::kFolder, path_);
    }
    if (!fs::exists(what) && mode == Mode::kRead) {
        return Status(StoreFault::kMissing, path_);
    }
    if (fs::is_regular_file(what) && !LooksLikeSqlite(path)) {
        return Status(StoreFault::kForeign, path_);
    }
    StoreStatus status = OpenFile(mode, busyWait);
    if (status.fault == StoreFault::kDamaged && mode == Mode::kWrite) {
        return KeepDamaged();
    }
    return status;
}

StoreStatus CHistoryStore::OpenFile(Mode mode, std::chrono::milliseconds busyWait) {
    const int flags =
        mode == Mode::kWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    int result = sqlite3_open_v2(path_.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        StoreStatus status = Fault(result, "open");
        Close();
        return status;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busyWait.count()));

    const auto fail = [this](int code, const char* doing) {
        StoreStatus status = Fault(code, doing);
        Close();
        return status;
    };
    CStatement query;
    if ((result = query.Prepare(db_,
                                "SELECT (SELECT user_version FROM pragma_user_version), "
                                "(SELECT count(*) FROM sqlite_schema)")) != SQLITE_OK ||
        (result = query.Step()) != SQLITE_ROW) {
        return fail(result, "read");
    }
    const std::int64_t version = query.Int(0);
    const std::int64_t objects = query.Int(1);
    query.Reset();
    if (version > kHistorySchemaVersion) {
        Close();
        return Status(StoreFault::kNewer, path_, "schema " + std::to_string(version));
    }
    if (version == 0 && (objects > 0 || mode == Mode::kRead)) {
        Close();
        return Status(StoreFault::kForeign, path_);
    }
    if (mode == Mode::kWrite) {
        // WAL lets a reader and other writers in while one writes; FULL makes a commit survive a
        // power cut, at one sync per batch on the writer's thread.
        // Switching the journal takes no busy wait of SQLite's: another program making the same
        // store at the same moment is waited for here.
        // Under load, another program making the same store at that moment was once seen to make
        // the switch fail with an I/O error that the next try did not have: tried again too, as
        // long as the wait lasts; an error that stays is said as before.
        const auto deadline = std::chrono::steady_clock::now() + busyWait;
        const auto passing = [](int code) {
            return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_IOERR;
        };
        while (passing(result = sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr,
                                             nullptr)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (result != SQLITE_OK || (result = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr,
                                                          nullptr, nullptr)) != SQLITE_OK) {
            return fail(result, "open");
        }
        if (version == 0 && (result = CreateSchema()) != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(result, "create");
        }
        if (version > 0 && version < kHistorySchemaVersion && (result = Migrate()) != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(result, "migrate");
        }
    }
    // Written here, a store has them now; read only, one of version 2 or before has none.
    tierPower_ = mode == Mode::kWrite || version >= 3;
    return Prepare();
}

int CHistoryStore::CreateSchema() {
    int result = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        return result;
    }
    // Another program may have made it while this one waited for the lock.
    CStatement made;
    if ((result = made.Prepare(db_, "SELECT count(*) FROM sqlite_schema")) != SQLITE_OK ||
        (result = made.Step()) != SQLITE_ROW) {
        return result;
    }
    const bool empty = made.Int(0) == 0;
    made.Finalize();
    const std::string script =
        empty
            ? std::string(kHistorySchemaSql) + kHistoryMigrationSql1To2 + kHistoryMigrationSql2To3 +
                  "PRAGMA user_version = " + std::to_string(kHistorySchemaVersion) + ";"
            : std::string();
    if ((result = sqlite3_exec(db_, (script + "COMMIT").c_str(), nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return result;
    }
    return SQLITE_OK;
}

int CHistoryStore::Migrate() {
    int result = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        return result;
    }
    // Another program may have migrated it while this one waited for the lock.
    CStatement version;
    if ((result = version.Prepare(db_, "SELECT user_version FROM pragma_user_version")) !=
            SQLITE_OK ||
        (result = version.Step()) != SQLITE_ROW) {
        return result;
    }
    const std::int64_t from = version.Int(0);
    version.Finalize();
    // Each step after the one the store is at, and the summaries from the readings, all
    // in this one transaction: a store is at one version or the next, never between.
    if (from >= 1 && from < kHistorySchemaVersion) {
        const std::string script =
            std::string(from < 2 ? kHistoryMigrationSql1To2 : "") +
            (from < 3 ? kHistoryMigrationSql2To3 : "") +
            "PRAGMA user_version = " + std::to_string(kHistorySchemaVersion) + ";";
        if ((result = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK ||
            (result = FillTiers(db_)) != SQLITE_OK) {
            return result;
        }
    }
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

StoreStatus CHistoryStore::Prepare() {
    struct Sql {
        CStatement* statement;
        const char* text;
    };
    const Sql kWriteSql[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&findMeter_, "SELECT id FROM meter WHERE name = ?1 AND device = ?2"},
        {&addMeter_,
         "INSERT INTO meter (id, name, device) SELECT coalesce(max(id), 0) + 1, ?1, ?2 FROM meter"},
        {&addReading_, "INSERT INTO reading (k, v, i, f) VALUES (?1, ?2, ?3, ?4)"},
        {&addStep_, "INSERT OR REPLACE INTO clock_step (meter, t, skew) VALUES (?1, ?2, ?3)"},
        {&addEvent_,
         "INSERT INTO event (meter, t, utc_ms, kind, detail) VALUES (?1, ?2, ?3, ?4, ?5)"},
        {&addAlarm_,
         "INSERT INTO alarm_event (meter, t, utc_ms, kind, channel, side, limit_value, value, "
         "unit) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
        // Written at every status tick where the totals moved: updated in place.
        {&keepEnergy_,
         "INSERT INTO energy_total (meter, utc_ms, charge_ah, energy_wh, energy_vah, run_ms, "
         "readings) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (meter) DO UPDATE SET "
         "utc_ms = excluded.utc_ms, charge_ah = excluded.charge_ah, "
         "energy_wh = excluded.energy_wh, energy_vah = excluded.energy_vah, "
         "run_ms = excluded.run_ms, readings = excluded.readings"},
        {&mergeTier_,
         "INSERT INTO tier (span, meter, t, v_n, v_min, v_max, v_sum, i_n, i_min, i_max, i_sum, "
         "w_n, w_min, w_max, w_sum, va_n, va_min, va_max, va_sum) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
         "?18, ?19) "
         "ON CONFLICT (span, meter, t) DO UPDATE SET "
         "v_n = v_n + excluded.v_n, v_sum = v_sum + excluded.v_sum, "
         "v_min = min(coalesce(v_min, excluded.v_min), coalesce(excluded.v_min, v_min)), "
         "v_max = max(coalesce(v_max, excluded.v_max), coalesce(excluded.v_max, v_max)), "
         "i_n = i_n + excluded.i_n, i_sum = i_sum + excluded.i_sum, "
         "i_min = min(coalesce(i_min, excluded.i_min), coalesce(excluded.i_min, i_min)), "
         "i_max = max(coalesce(i_max, excluded.i_max), coalesce(excluded.i_max, i_max)), "
         "w_n = w_n + excluded.w_n, w_sum = w_sum + excluded.w_sum, "
         "w_min = min(coalesce(w_min, excluded.w_min), coalesce(excluded.w_min, w_min)), "
         "w_max = max(coalesce(w_max, excluded.w_max), coalesce(excluded.w_max, w_max)), "
         "va_n = va_n + excluded.va_n, va_sum = va_sum + excluded.va_sum, "
         "va_min = min(coalesce(va_min, excluded.va_min), coalesce(excluded.va_min, va_min)), "
         "va_max = max(coalesce(va_max, excluded.va_max), coalesce(excluded.va_max, va_max))"},
        // The meter's last minute in the summaries, then its last reading in that minute: no scan
        // over the other meters' readings.
        {&lastKey_,
         "SELECT max(k) FROM reading, (SELECT max(t) AS last FROM tier "
         "WHERE span = 60000 AND meter = ?1) WHERE k BETWEEN last * 64 AND (last + 60000) * 64 "
         "AND (k & 63) = ?1"},
        {&lastSkew_, "SELECT skew FROM clock_step WHERE meter = ?1 ORDER BY t DESC LIMIT 1"},
        // The oldest first, a few at a time, so that no deletion holds the lock for long.
        {&dropReadings_,
         "DELETE FROM reading WHERE k IN (SELECT k FROM reading WHERE k < ?1 ORDER BY k LIMIT ?2)"},
        {&dropTiers_,
         "DELETE FROM tier WHERE (span, meter, t) IN "
         "(SELECT span, meter, t FROM tier WHERE t + span <= ?1 LIMIT ?2)"},
        {&dropEvents_,
         "DELETE FROM event WHERE id IN (SELECT id FROM event WHERE t < ?1 ORDER BY id LIMIT ?2)"},
    };
    if (mode_ == Mode::kRead) {
        // A reader goes through a range once, in key order: half a megabyte holds the inner
        // pages it passes again, a quarter of SQLite's default.
        sqlite3_exec(db_, "PRAGMA cache_size = -512", nullptr, nullptr, nullptr);
        // A store of ours has these; a file of another program's with the same version does not.
        CStatement check;
        const int result = check.Prepare(db_,
                                         "SELECT k, v, i, f FROM reading, meter, tier, "
                                         "event, clock_step LIMIT 0");
        if (result != SQLITE_OK) {
            StoreStatus status = (result & 0xff) == SQLITE_ERROR
                                     ? Status(StoreFault::kForeign, path_)
                                     : Fault(result, "read");
            Close();
            return status;
        }
        return {};
    }
    for (const Sql& sql : kWriteSql) {
        if (const int result = sql.statement->Prepare(db_, sql.text); result != SQLITE_OK) {
            StoreStatus status = (result & 0xff) == SQLITE_ERROR
                                     ? Status(StoreFault::kForeign, path_)
                                     : Fault(result, "prepare");
            Close();
            return status;
        }
    }
    return {};
}

StoreStatus CHistoryStore::Fault(int result, const std::string& doing) {
    const int errnoValue = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
    const std::string detail =
        doing + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(result));
    switch (result & 0xff) {
        case SQLITE_FULL:
            return Status(StoreFault::kFull, path_);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Status(StoreFault::kLocked, path_);
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return Status(StoreFault::kReadOnly, path_);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Status(StoreFault::kDamaged, path_);
        case SQLITE_CANTOPEN:
            // Its journal cannot be made beside it, or the file cannot be opened to write: the
            // reason is the file system's.
            if (const int denied = WriteDenied(path_); denied != 0) {
                return Status(StoreFault::kReadOnly, path_, std::strerror(denied));
            }
            break;
        case SQLITE_IOERR:
            if (errnoValue == ENOSPC || errnoValue == EDQUOT) {
                return Status(StoreFault::kFull, path_);
            }
            break;
        default:
            break;
    }
    return Status(StoreFault::kOther, path_,
                  errnoValue != 0 ? detail + ": " + std::strerror(errnoValue) : detail);
}

StoreStatus CHistoryStore::KeepDamaged() {
    Close();
    std::string keptAs = path_ + ".damaged-" + UtcNameStamp();
    for (int n = 2; fs::exists(keptAs) || fs::is_symlink(keptAs); ++n) {
        keptAs = path_ + ".damaged-" + UtcNameStamp() + "-" + std::to_string(n);
    }
    if (!MoveAside(path_, keptAs)) {
        return Status(StoreFault::kDamaged, path_,
                      std::string("cannot be kept aside: ") + std::strerror(errno));
    }
    // Its journal belongs to it: a fresh store must not take the old one's pages.
    for (const char* companion : {"-wal", "-shm"}) {
        if (fs::exists(path_ + companion)) {
            MoveAside(path_ + companion, keptAs + companion);
        }
    }
    StoreStatus fresh = OpenFile(Mode::kWrite, std::chrono::milliseconds(2000));
    if (!fresh.ok()) {
        return fresh;
    }
    StoreStatus status{StoreFault::kDamaged,
                       "history store " + path_ + " was damaged; it is kept as " + keptAs +
                           " and a fresh store has started",
                       keptAs};
    return status;
}

int CHistoryStore::MeterId(const MeterIdentity& meter, int& result) {
    const auto key = std::make_pair(meter.name, meter.device);
    if (const auto known = meterIds_.find(key); known != meterIds_.end()) {
        return known->second;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        findMeter_.Bind(1, meter.name).Bind(2, meter.device);
        if ((result = findMeter_.Step()) == SQLITE_ROW) {
            const int id = static_cast<int>(findMeter_.Int(0));
            findMeter_.Reset();
            meterIds_[key] = id;
            return id;
        }
        if (result != SQLITE_DONE) {
            return 0;
        }
        addMeter_.Bind(1, meter.name).Bind(2, meter.device);
        if ((result = addMeter_.Run()) != SQLITE_DONE) {
            return 0;
        }
    }
    return 0;
}

int CHistoryStore::ResumeTimeline(int meter, CTimeline& timeline) {
    std::int64_t lastTime = 0;
    std::int64_t skew = 0;
    lastKey_.Bind(1, meter);
    int result = lastKey_.Step();
    if (result == SQLITE_ROW) {
        lastTime = lastKey_.IsNull(0) ? 0 : KeyTime(lastKey_.Int(0));
        lastKey_.Reset();
    } else {
        return result;
    }
    lastSkew_.Bind(1, meter);
    result = lastSkew_.Step();
    if (result == SQLITE_ROW) {
        skew = lastSkew_.Int(0);
        lastSkew_.Reset();
    } else if (result != SQLITE_DONE) {
        return result;
    }
    timeline.Resume(lastTime, skew);
    return SQLITE_OK;
}

StoreStatus CHistoryStore::Write(const std::vector<HistoryBatch>& batches) {
    if (db_ == nullptr || mode_ != Mode::kWrite) {
        return Status(StoreFault::kOther, path_, "not open for writing");
    }
    if (const int result = begin_.Run(); result != SQLITE_DONE) {
        return Fault(result, "begin");
    }
    // What this transaction changes of what is kept between writes, put back if it fails.
    const auto savedTimelines = timelines_;
    const auto savedIds = meterIds_;
    StoreStatus status;
    TierMap tiers;
    for (const HistoryBatch& batch : batches) {
        if (status = WriteBatch(batch, tiers); !status.ok()) {
            break;
        }
    }
    if (status.ok()) {
        status = WriteTiers(tiers);
    }
    if (status.ok()) {
        if (const int result = commit_.Run(); result != SQLITE_DONE) {
            status = Fault(result, "commit");
        }
    }
    if (status.ok()) {
        return status;
    }
    if (sqlite3_get_autocommit(db_) == 0) {
        rollback_.Run();
    }
    timelines_ = savedTimelines;
    meterIds_ = savedIds;
    if (status.fault == StoreFault::kDamaged) {
        return KeepDamaged();
    }
    return status;
}

StoreStatus CHistoryStore::DeleteBefore(std::int64_t beforeMs, int limit, bool& more) {
    more = false;
    if (db_ == nullptr || mode_ != Mode::kWrite) {
        return Status(StoreFault::kOther, path_, "not open for writing");
    }
    if (const int result = begin_.Run(); result != SQLITE_DONE) {
        return Fault(result, "begin");
    }
    beforeMs = ClampKeyTime(beforeMs);
    const std::int64_t bounds[] = {ReadingKey(beforeMs, 0), beforeMs, beforeMs};
    CStatement* const drops[] = {&dropReadings_, &dropTiers_, &dropEvents_};
    for (std::size_t n = 0; n < std::size(drops); ++n) {
        drops[n]->Bind(1, bounds[n]).Bind(2, limit);
        if (const int result = drops[n]->Run(); result != SQLITE_DONE) {
            StoreStatus status = Fault(result, "delete");
            rollback_.Run();
            return status;
        }
        more = more || sqlite3_changes(db_) >= limit;
    }
    if (const int result = commit_.Run(); result != SQLITE_DONE) {
        StoreStatus status = Fault(result, "commit");
        if (sqlite3_get_autocommit(db_) == 0) {
            rollback_.Run();
        }
        more = false;
        return status;
    }
    return {};
}

StoreStatus CHistoryStore::WriteBatch(const HistoryBatch& batch, TierMap& tiers) {
    int result = SQLITE_OK;
    const int meter = MeterId(batch.meter, result);
    if (meter == 0) {
        return (result & 0xff) == SQLITE_CONSTRAINT
                   ? Status(StoreFault::kOther, path_, "more than 63 meters")
                   : Fault(result, "meter");
    }
    CTimeline& timeline = timelines_[meter];
    if (!timeline.Resumed() && (result = ResumeTimeline(meter, timeline)) != SQLITE_OK) {
        return Fault(result, "read");
    }
    for (const HistoryRecord& record : batch.readings) {
        const TimelinePlace place = timeline.PlaceReading(record.wallMs, record.monotonicMs);
        if (place.skewChanged) {
            addStep_.Bind(1, meter).Bind(2, place.timeMs).Bind(3, place.skewMs);
            if ((result = addStep_.Run()) != SQLITE_DONE) {
                return Fault(result, "write");
            }
        }
        const MeterReading& r = record.reading;
        addReading_.Bind(1, ReadingKey(place.timeMs, meter)).Bind(2, r.voltage);
        if (r.currentKnown) {
            addReading_.Bind(3, r.current);
        } else {
            addReading_.BindNull(3);
        }
        addReading_.Bind(4, PackReadingFlags(r, record.calibrated));
        if ((result = addReading_.Run()) != SQLITE_DONE) {
            if ((result & 0xff) == SQLITE_CONSTRAINT) {
                // Another writer of the same meter got there first: the next attempt starts the
                // timeline again from what is in the store.
                timelines_.erase(meter);
            }
            return Fault(result, "write");
        }
        for (const std::int64_t span : kTierSpans) {
            const std::int64_t start = place.timeMs - place.timeMs % span;
            TierRow& row = tiers[{span, meter, start}];
            row.spanMs = span;
            row.meter = meter;
            row.startMs = start;
            row.Add(r);
        }
    }
    if ((result = WriteAlarms(batch, meter, timeline)) != SQLITE_OK) {
        return Fault(result, "write");
    }
    for (const HistoryEvent& event : batch.events) {
        addEvent_.Bind(1, meter)
            .Bind(2, timeline.PlaceEvent(event.wallMs, event.monotonicMs))
            .Bind(3, event.wallMs)
            .Bind(4, std::string(EventKindName(event.event)))
            .Bind(5, event.detail);
        if ((result = addEvent_.Run()) != SQLITE_DONE) {
            return Fault(result, "write");
        }
    }
    return {};
}

int CHistoryStore::WriteAlarms(const HistoryBatch& batch, int meter, CTimeline& timeline) {
    int result = SQLITE_OK;
    for (const HistoryAlarm& alarm : batch.alarms) {
        addAlarm_.Bind(1, meter)
            .Bind(2, timeline.PlaceEvent(alarm.wallMs, alarm.monotonicMs))
            .Bind(3, alarm.wallMs)
            .Bind(4, alarm.kind)
            .Bind(5, alarm.channel)
            .Bind(6, alarm.side)
            .BindReal(7, alarm.limit)
            .BindReal(8, alarm.value)
            .Bind(9, alarm.unit);
        if ((result = addAlarm_.Run()) != SQLITE_DONE) {
            return result;
        }
    }
    if (batch.energy) {
        const EnergyTotals& totals = *batch.energy;
        keepEnergy_.Bind(1, meter)
            .Bind(2, batch.energyWallMs)
            .BindReal(3, totals.chargeAh)
            .BindReal(4, totals.energyWh)
            .BindReal(5, totals.energyVAh)
            .Bind(6, totals.runMs)
            .Bind(7, totals.readings);
        if ((result = keepEnergy_.Run()) != SQLITE_DONE) {
            return result;
        }
    }
    return SQLITE_OK;
}

StoreStatus CHistoryStore::WriteTiers(const TierMap& tiers) {
    for (const auto& [key, row] : tiers) {
        mergeTier_.Bind(1, row.spanMs).Bind(2, row.meter).Bind(3, row.startMs);
        int column = 4;
        for (const ChannelSummary* channel : {&row.voltage, &row.current}) {
            mergeTier_.Bind(column, channel->count);
            if (channel->count > 0) {
                mergeTier_.Bind(column + 1, channel->min).Bind(column + 2, channel->max);
            } else {
                mergeTier_.BindNull(column + 1).BindNull(column + 2);
            }
            mergeTier_.Bind(column + 3, channel->sum);
            column += 4;
        }
        for (const PowerSummary* power : {&row.watts, &row.voltAmperes}) {
            mergeTier_.Bind(column, power->count);
            if (power->count > 0) {
                mergeTier_.BindReal(column + 1, power->min).BindReal(column + 2, power->max);
            } else {
                mergeTier_.BindNull(column + 1).BindNull(column + 2);
            }
            mergeTier_.BindReal(column + 3, power->sum);
            column += 4;
        }
        if (const int result = mergeTier_.Run(); result != SQLITE_DONE) {
            return Fault(result, "write");
        }
    }
    return {};
}

std::vector<StoredMeter> CHistoryStore::Meters() {
    std::vector<StoredMeter> meters;
    CStatement query;
    if (db_ == nullptr ||
        query.Prepare(db_, "SELECT id, name, device FROM meter ORDER BY id") != SQLITE_OK) {
        return meters;
    }
    while (query.Step() == SQLITE_ROW) {
        meters.push_back({static_cast<int>(query.Int(0)), query.Text(1), query.Text(2)});
    }
    return meters;
}

StoreStatus CHistoryStore::ReadReadings(int meter, std::int64_t fromMs, std::int64_t toMs,
                                        const ReadingVisitor& visit) {
    if (db_ == nullptr) {
        return Status(StoreFault::kOther, path_, "not open");
    }
    fromMs = ClampKeyTime(fromMs);
    toMs = ClampKeyTime(toMs);
    // The clock's steps, few: each reading's skew is the last step at or before it.
    std::map<int, std::vector<std::pair<std::int64_t, std::int64_t>>> steps;
    CStatement stepQuery;
    int result = stepQuery.Prepare(db_,
                                   "SELECT meter, t, skew FROM clock_step WHERE t <= ?1 "
                                   "AND (?2 = 0 OR meter = ?2) ORDER BY meter, t");
    if (result != SQLITE_OK) {
        return Fault(result, "read");
    }
    stepQuery.Bind(1, toMs).Bind(2, meter);
    while ((result = stepQuery.Step()) == SQLITE_ROW) {
        steps[static_cast<int>(stepQuery.Int(0))].emplace_back(stepQuery.Int(1), stepQuery.Int(2));
    }
    if (result != SQLITE_DONE) {
        return Fault(result, "read");
    }
    std::map<int, std::size_t> nextStep;
    std::map<int, std::int64_t> skews;

    CStatement query;
    // One meter's readings are left out by SQLite, not handed over to be skipped.
    if ((result = query.Prepare(db_,
                                "SELECT k, v, i, f FROM reading WHERE k BETWEEN ?1 AND ?2 "
                                "AND (?3 = 0 OR (k & 63) = ?3)")) != SQLITE_OK) {
        return Fault(result, "read");
    }
    query.Bind(1, ReadingKey(fromMs, 0)).Bind(2, ReadingKey(toMs, kMaxMeterId)).Bind(3, meter);
    StoredReading row;
    while ((result = query.Step()) == SQLITE_ROW) {
        const std::int64_t key = query.Int(0);
        row.meter = KeyMeter(key);
        row.timeMs = KeyTime(key);
        const auto& meterSteps = steps[row.meter];
        std::size_t& next = nextStep[row.meter];
        std::int64_t& skew = skews[row.meter];
        while (next < meterSteps.size() && meterSteps[next].first <= row.timeMs) {
            skew = meterSteps[next++].second;
        }
        row.utcMs = row.timeMs + skew;
        row.reading = ReadingFromRow(
            query.Int(1),
            query.IsNull(2) ? std::nullopt : std::optional<std::int64_t>(query.Int(2)),
            query.Int(3), row.calibrated);
        if (!visit(row)) {
            query.Reset();
            return {};
        }
    }
    return result == SQLITE_DONE ? StoreStatus{} : Fault(result, "read");
}

std::vector<TierRow> CHistoryStore::ReadTier(int meter, std::int64_t spanMs, std::int64_t fromMs,
                                             std::int64_t toMs) {
    std::vector<TierRow> rows;
    CStatement query;
    // A store of version 2 or before read as it is: its summaries have no power.
    const std::string power = tierPower_ ? "w_n, w_min, w_max, w_sum, va_n, va_min, va_max, va_sum"
                                         : "0, 0, 0, 0, 0, 0, 0, 0";
    // One meter at a time: its span, meter and times are the table's key, so only the rows of
    // the range are read (with any meter at once, every row of the span was).
    if (db_ == nullptr ||
        query.Prepare(
            db_, ("SELECT meter, t, v_n, v_min, v_max, v_sum, i_n, i_min, i_max, i_sum, " + power +
                  " FROM tier WHERE span = ?1 AND meter = ?2 AND t BETWEEN ?3 AND ?4 ORDER BY t")
                     .c_str()) != SQLITE_OK) {
        return rows;
    }
    std::vector<int> meters;
    if (meter != 0) {
        meters.push_back(meter);
    } else {
        for (const StoredMeter& stored : Meters()) {
            meters.push_back(stored.id);
        }
    }
    for (const int id : meters) {
        // A bucket that began before `fromMs` but reaches into it belongs to the range.
        query.Bind(1, spanMs).Bind(2, id).Bind(3, fromMs - fromMs % spanMs).Bind(4, toMs);
        while (query.Step() == SQLITE_ROW) {
            TierRow row;
            row.spanMs = spanMs;
            row.meter = static_cast<int>(query.Int(0));
            row.startMs = query.Int(1);
            row.voltage = {query.Int(2), query.Int(3), query.Int(4), query.Int(5)};
            row.current = {query.Int(6), query.Int(7), query.Int(8), query.Int(9)};
            row.watts = {query.Int(10), query.Real(11), query.Real(12), query.Real(13)};
            row.voltAmperes = {query.Int(14), query.Real(15), query.Real(16), query.Real(17)};
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<StoredEvent> CHistoryStore::ReadEvents(int meter, std::int64_t fromMs,
                                                   std::int64_t toMs) {
    std::vector<StoredEvent> events;
    CStatement query;
    if (db_ == nullptr || query.Prepare(db_,
                                        "SELECT meter, t, utc_ms, kind, detail FROM event "
                                        "WHERE (?1 = 0 OR meter = ?1) AND t BETWEEN ?2 AND ?3 "
                                        "ORDER BY t, id") != SQLITE_OK) {
        return events;
    }
    query.Bind(1, meter).Bind(2, fromMs).Bind(3, toMs);
    while (query.Step() == SQLITE_ROW) {
        events.push_back({query.Int(1), query.Int(2), static_cast<int>(query.Int(0)), query.Text(3),
                          query.Text(4)});
    }
    return events;
}

std::vector<StoredAlarm> CHistoryStore::ReadAlarms(int meter, std::int64_t fromMs,
                                                   std::int64_t toMs) {
    std::vector<StoredAlarm> alarms;
    CStatement query;
    // A store of version 1 has no such table: no alarms.
    if (db_ == nullptr ||
        query.Prepare(db_,
                      "SELECT meter, t, utc_ms, kind, channel, side, limit_value, value, unit "
                      "FROM alarm_event WHERE (?1 = 0 OR meter = ?1) AND t BETWEEN ?2 AND ?3 "
                      "ORDER BY t, id") != SQLITE_OK) {
        return alarms;
    }
    query.Bind(1, meter).Bind(2, fromMs).Bind(3, toMs);
    while (query.Step() == SQLITE_ROW) {
        StoredAlarm stored;
        stored.meter = static_cast<int>(query.Int(0));
        stored.timeMs = query.Int(1);
        stored.utcMs = query.Int(2);
        stored.alarm = {stored.utcMs,  0,
                        query.Text(3), query.Text(4),
                        query.Text(5), query.Real(6),
                        query.Real(7), query.Text(8)};
        alarms.push_back(std::move(stored));
    }
    return alarms;
}

std::optional<EnergyTotals> CHistoryStore::ReadEnergy(int meter) {
    CStatement query;
    if (db_ == nullptr ||
        query.Prepare(db_,
                      "SELECT charge_ah, energy_wh, energy_vah, run_ms, readings FROM energy_total "
                      "WHERE meter = ?1") != SQLITE_OK) {
        return std::nullopt;
    }
    query.Bind(1, meter);
    if (query.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return EnergyTotals{query.Real(0), query.Real(1), query.Real(2), query.Int(3), query.Int(4)};
}

std::optional<std::pair<std::int64_t, std::int64_t>> CHistoryStore::TimeSpan(int meter) {
    CStatement query;
    if (db_ == nullptr ||
        // Each bound on its own: min and max in one select read every row.
        query.Prepare(db_,
                      "SELECT (SELECT min(k) FROM reading), (SELECT max(k) FROM reading) "
                      "WHERE ?1 = 0") != SQLITE_OK) {
        return std::nullopt;
    }
    if (meter != 0) {
        // The meter's first and last minutes in the summaries bound the readings to look at.
        if (query.Prepare(db_,
                          "SELECT (SELECT min(k) FROM reading, (SELECT min(t) AS b FROM tier "
                          "WHERE span = 60000 AND meter = ?1) WHERE k BETWEEN b * 64 AND "
                          "(b + 60000) * 64 AND (k & 63) = ?1), "
                          "(SELECT max(k) FROM reading, (SELECT max(t) AS b FROM tier "
                          "WHERE span = 60000 AND meter = ?1) WHERE k BETWEEN b * 64 AND "
                          "(b + 60000) * 64 AND (k & 63) = ?1)") != SQLITE_OK) {
            return std::nullopt;
        }
    }
    query.Bind(1, meter);
    if (query.Step() != SQLITE_ROW || query.IsNull(0)) {
        return std::nullopt;
    }
    return std::make_pair(KeyTime(query.Int(0)), KeyTime(query.Int(1)));
}
