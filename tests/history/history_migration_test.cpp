// SPDX-License-Identifier: MIT
// A store of layout version 2, as that version of the program wrote it (fixtures/store_v2.sqlite,
// made by fixtures/make_store_v2.cpp), opened by this one.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "history/history_schema.h"
#include "history_fixture.h"
#include "tests/support/private_tmpfs.h"

namespace {

const std::string kFixture = HISTORY_FIXTURES "/store_v2.sqlite";

// Every row of the query, one line each: what a table held, to compare before and after.
std::string Rows(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) {
        rows = std::string("cannot read: ") + sqlite3_errmsg(db);
    }
    while (query != nullptr && sqlite3_step(query) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(query); ++c) {
            const unsigned char* text = sqlite3_column_text(query, c);
            rows += (c > 0 ? "|" : "") +
                    std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows += "\n";
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

// Version 2's summaries computed in SQL from the readings view on its own, signed as the readings
// are shown: a steady negative reading negative, an alternating one its RMS value.
constexpr const char* kSignedTierFromReadings =
    "SELECT span, meter, bucket AS t, count(v), min(v), max(v), coalesce(sum(v), 0), count(i), "
    "min(i), max(i), coalesce(sum(i), 0) FROM ("
    "SELECT s.span, r.meter, r.t - r.t % s.span AS bucket, "
    "CASE WHEN voltage_mark = '-' THEN -voltage_mv ELSE voltage_mv END AS v, "
    "CASE WHEN current_mark = '-' THEN -current_10ua ELSE current_10ua END AS i "
    "FROM readings r, (SELECT 60000 AS span UNION ALL SELECT 3600000) s) "
    "GROUP BY span, meter, bucket ORDER BY span, meter, bucket";

// What version 2 kept, table by table, in its own columns; its summaries apart, which are
// computed again from the readings.
std::vector<std::string> VersionTwoRows(const std::string& path) {
    std::vector<std::string> tables;
    for (const char* sql :
         {"SELECT * FROM meter ORDER BY id", "SELECT * FROM reading ORDER BY k",
          "SELECT * FROM clock_step ORDER BY meter, t", "SELECT * FROM event ORDER BY id",
          "SELECT span, meter, t, v_n, i_n FROM tier ORDER BY span, meter, t",
          "SELECT * FROM alarm_event ORDER BY id", "SELECT * FROM energy_total ORDER BY meter",
          "SELECT * FROM readings ORDER BY k"}) {
        tables.push_back(Rows(path, sql));
    }
    return tables;
}

std::string Copy(const fs::path& to) {
    fs::copy_file(kFixture, to);
    return to.string();
}

TEST(HistoryMigration, AStoreOfVersionTwoIsMigratedInPlaceAndKeepsEveryRow) {
    TempFolder folder;
    const std::string path = Copy(folder.Path() / "history.sqlite");
    const std::vector<std::string> before = VersionTwoRows(path);
    for (const std::string& table : before) {
        ASSERT_FALSE(table.empty() || table.rfind("cannot", 0) == 0) << table;
    }
    ASSERT_EQ(Rows(path, "PRAGMA user_version"), "2\n");
    ASSERT_EQ(Rows(path, "SELECT count(*) FROM reading"), "10200\n");

    CHistoryStore store;
    ASSERT_TRUE(store.Open(path).ok());
    EXPECT_TRUE(store.TiersKeepPower());
    store.Close();

    EXPECT_EQ(Rows(path, "PRAGMA user_version"), std::to_string(kHistorySchemaVersion) + "\n");
    EXPECT_EQ(VersionTwoRows(path), before);
    // Version 2 summed the negative currents as positive; they are signed now.
    const std::string signedTier = Rows(path, kSignedTierFromReadings);
    ASSERT_EQ(signedTier.find("cannot"), std::string::npos) << signedTier;
    EXPECT_EQ(Rows(path,
                   "SELECT span, meter, t, v_n, v_min, v_max, v_sum, i_n, i_min, i_max, "
                   "i_sum FROM tier ORDER BY span, meter, t"),
              signedTier);
    EXPECT_EQ(Rows(path, "SELECT min(i_min) < 0 FROM tier"), "1\n");
    // The power of each summary, computed here in SQL from the readings view on its own: watts
    // where both marks are steady (signed by them), volt-amperes where either alternates.
    const std::string fromReadings =
        "SELECT span, meter, bucket AS t, sum(w IS NOT NULL) AS w_n, min(w) AS w_min, "
        "max(w) AS w_max, total(w) AS w_sum, sum(va IS NOT NULL) AS va_n, min(va) AS va_min, "
        "max(va) AS va_max, total(va) AS va_sum FROM ("
        "SELECT s.span, r.meter, r.t - r.t % s.span AS bucket, "
        "CASE WHEN voltage_mark != '~' AND current_mark != '~' THEN voltage_v * current_a * "
        "(CASE WHEN voltage_mark = current_mark THEN 1 ELSE -1 END) END AS w, "
        "CASE WHEN voltage_mark = '~' OR current_mark = '~' THEN voltage_v * current_a END AS va "
        "FROM readings r, (SELECT 60000 AS span UNION ALL SELECT 3600000) s "
        "WHERE current_a IS NOT NULL) GROUP BY span, meter, bucket ORDER BY span, meter, bucket";
    const std::string kept =
        "SELECT span, meter, t, w_n, w_min, w_max, w_sum, va_n, va_min, va_max, va_sum FROM tier "
        "WHERE w_n + va_n > 0 ORDER BY span, meter, t";
    // Rounded alike: the sums were added in another order.
    const auto rounded = [&](const std::string& sql) {
        return Rows(path,
                    "SELECT span, meter, t, w_n, round(w_min, 6), round(w_max, 6), "
                    "round(w_sum, 4), va_n, round(va_min, 6), round(va_max, 6), "
                    "round(va_sum, 4) FROM (" +
                        sql + ")");
    };
    const std::string expected = rounded(fromReadings);
    ASSERT_EQ(expected.find("cannot"), std::string::npos) << expected;
    EXPECT_EQ(rounded(kept), expected);
    // Both kinds are there, and every summary of a bucket with readings has its power.
    EXPECT_EQ(Rows(path, "SELECT count(*) > 100, sum(w_n) > 0, sum(va_n) > 0 FROM tier"),
              "1|1|1\n");
    EXPECT_EQ(Rows(path, "SELECT count(*) FROM tier WHERE i_n > 0 AND w_n + va_n != i_n"), "0\n");

    // Written on after the migration, the summaries add up as in a store that was always new.
    ASSERT_TRUE(store.Open(path).ok());
    ASSERT_TRUE(store
                    .Write({{{"bench", "/dev/ttyUSB0"},
                             {{1'798'860'000'000, 20'000'000, ReadingOf(5000, 400), false}},
                             {}}})
                    .ok());
    const std::vector<TierRow> hour =
        store.ReadTier(1, kHourTier, 1'798'858'000'000, 1'798'860'000'000);
    ASSERT_FALSE(hour.empty());
    EXPECT_EQ(hour.back().watts.count, 1);
    EXPECT_DOUBLE_EQ(hour.back().watts.sum, 5.0 * 0.4);
}

TEST(HistoryMigration, AStoreOfVersionTwoReadOnlyIsLeftAsItIs) {
    TempFolder folder;
    const std::string path = Copy(folder.Path() / "history.sqlite");
    const std::string bytes = Contents(path);
    {
        CHistoryStore store;
        ASSERT_TRUE(store.Open(path, CHistoryStore::Mode::kRead).ok());
        EXPECT_FALSE(store.TiersKeepPower());
        const std::vector<TierRow> tiers = store.ReadTier(0, kMinuteTier, 0, 1'900'000'000'000);
        ASSERT_FALSE(tiers.empty());
        for (const TierRow& row : tiers) {
            EXPECT_EQ(row.watts.count + row.voltAmperes.count, 0);
        }
        int readings = 0;
        ASSERT_TRUE(store
                        .ReadReadings(0, 0, 1'900'000'000'000,
                                      [&](const StoredReading&) { return ++readings > 0; })
                        .ok());
        EXPECT_EQ(readings, 10200);
    }
    EXPECT_EQ(Contents(path), bytes);
    EXPECT_FALSE(fs::exists(path + "-wal") && fs::file_size(path + "-wal") > 0);
}

// A disk that runs full in the middle of the migration: the store stays at version 2 with every
// row, the open says so, and once there is room the migration is made.
TEST(HistoryMigration, ADiskThatRunsFullLeavesTheStoreAtVersionTwo) {
    TempFolder folder;
    const fs::path disk = folder.Path() / "disk";
    const fs::path result = folder.Path() / "result";
    // Read from a copy: SQLite makes its companions beside a store it reads.
    const std::vector<std::string> original = VersionTwoRows(Copy(folder.Path() / "original"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the store and little more: the summaries' new pages do not fit.
        const auto size = fs::file_size(kFixture) + std::uintmax_t{48} * 1024;
        if (!MountPrivateTmpfs(disk, std::to_string(size))) {
            ::_exit(77);
        }
        const std::string path = (disk / "history.sqlite").string();
        fs::copy_file(kFixture, path);
        CHistoryStore store;
        const StoreStatus full = store.Open(path);
        const bool closed = !store.IsOpen();
        // Room again. Reading needs a little room of its own beside a store in WAL mode.
        ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT,
                ("size=" + std::to_string(size + std::uintmax_t{1024} * 1024)).c_str());
        const bool kept = closed && VersionTwoRows(path) == original &&
                          Rows(path, "PRAGMA user_version") == "2\n";
        const StoreStatus later = store.Open(path);
        Put(result,
            std::to_string(static_cast<int>(full.fault)) + "\n" + std::to_string(kept) + "\n" +
                std::to_string(later.ok()) + "\n" + Rows(path, "PRAGMA user_version") +
                std::to_string(VersionTwoRows(path) == original) + "\n" + full.message + "\n");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "a private tmpfs needs the right to mount";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(result).substr(0, 10), std::to_string(static_cast<int>(StoreFault::kFull)) +
                                                  "\n1\n1\n" +
                                                  std::to_string(kHistorySchemaVersion) + "\n1\n")
        << Contents(result);
}

}  // namespace

// A steady negative reading is summarised as negative, as the trend and the CSV show it; a store
// of version 3, which summed it as positive, has its summaries computed again when opened.
TEST(HistoryTiers, ASteadyNegativeReadingIsSummarisedAsNegative) {
    TempFolder folder;
    const std::string path = (folder.Path() / "history.sqlite").string();
    const auto with = [](std::int32_t millivolts, char voltageMark, std::int32_t current,
                         char currentMark) {
        MeterReading reading = ReadingOf(millivolts, current);
        reading.voltageMark = voltageMark;
        reading.currentMark = currentMark;
        return reading;
    };
    // One minute: millivolts -27 and -25 steady, 30 alternating (its RMS value); current
    // -4000 and +1000 steady, 2000 alternating, in the meter's counts on range C (1 mA each),
    // which the store keeps in 10 uA.
    const std::int64_t minute = 1'798'860'000'000;
    const MeterReading readings[] = {with(27, '-', 4000, '-'), with(25, '-', 1000, '+'),
                                     with(30, '~', 2000, '~')};
    HistoryBatch batch{{"bench", "/dev/ttyUSB0"}, {}, {}};
    for (int n = 0; n < 3; ++n) {
        batch.readings.push_back(
            {minute + std::int64_t{1000} * n, std::int64_t{1000} * n, readings[n], false});
    }
    const auto expectSigned = [&](const char* when) {
        CHistoryStore store;
        ASSERT_TRUE(store.Open(path).ok()) << when;
        const std::vector<TierRow> tier = store.ReadTier(1, kMinuteTier, minute, minute + 59'999);
        ASSERT_EQ(tier.size(), 1u) << when;
        EXPECT_EQ(tier[0].voltage.min, -27) << when;
        EXPECT_EQ(tier[0].voltage.max, 30) << when;
        EXPECT_EQ(tier[0].voltage.sum, -27 - 25 + 30) << when;
        EXPECT_EQ(tier[0].current.min, -400'000) << when;
        EXPECT_EQ(tier[0].current.max, 200'000) << when;
        EXPECT_EQ(tier[0].current.sum, -400'000 + 100'000 + 200'000) << when;
    };
    {
        CHistoryStore store;
        ASSERT_TRUE(store.Open(path).ok());
        ASSERT_TRUE(store.Write({batch}).ok());
    }
    expectSigned("as written");

    // As version 3 left it: magnitudes in the summaries.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE tier SET v_min = 25, v_max = 30, v_sum = 82, i_min = 100000, "
                           "i_max = 400000, i_sum = 700000; PRAGMA user_version = 3;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    expectSigned("migrated from version 3");
    EXPECT_EQ(Rows(path, "PRAGMA user_version"), std::to_string(kHistorySchemaVersion) + "\n");
}
