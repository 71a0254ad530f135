// SPDX-License-Identifier: MIT
// Alarm events and energy totals in the history store: written with the readings, and what the
// program finds there when it starts again. A store of the first layout is migrated in place.

#include <sqlite3.h>

#include <map>
#include <optional>
#include <thread>
#include <variant>

#include "alarms/limit_text.h"
#include "history/alarm_state.h"
#include "history/history_schema.h"
#include "history_fixture.h"

namespace {

const MeterIdentity kMeter{"battery", "/dev/ttyUSB0"};

// One run of the program: energy, a limit watch and the store as sinks of one meter, each
// reading at 50 mA, 205 ms apart.
class ProgramRun {
  public:
    ProgramRun(const std::string& path, const std::vector<const char*>& limits,
               std::chrono::system_clock::time_point wall)
        : clock_(wall), store_(path, messages_.Handler()) {
        std::vector<LimitSetting> limitSettings;
        for (const char* text : limits) {
            limitSettings.push_back(std::get<LimitSetting>(ParseLimit(text)));
        }
        watch_.emplace(limitSettings, clock_);
        const MeterMemory memory = RecallMeter(path, kMeter);
        if (memory.energy) {
            energy_.Restore(*memory.energy);
        }
        RestoreAlarms(*watch_, kMeter, memory.alarms);
        watch_->AddListener(store_);
        store_.KeepEnergy(energy_);
    }
    void Read(std::int32_t millivolts) {
        clock_.Advance(std::chrono::milliseconds(205));
        StampedReading r;
        r.stamp = clock_.Now();
        r.meter = &kMeter;
        r.reading = ReadingOf(millivolts, 50);  // range C, high input: 50 mA
        for (IReadingSink* sink :
             std::initializer_list<IReadingSink*>{&energy_, &*watch_, &store_}) {
            sink->OnReading(r);
        }
    }
    void Tick() { store_.OnStatusTick(clock_.Now()); }
    void Close() {
        Tick();
        store_.Close();
    }
    CLimitWatch& Watch() { return *watch_; }
    const EnergyTotals& Totals() const { return energy_.Totals(); }
    std::chrono::system_clock::time_point Wall() const { return clock_.Now().wall; }
    const Messages& Said() const { return messages_; }

  private:
    CSettableClock clock_;
    Messages messages_;
    CEnergySink energy_;
    std::optional<CLimitWatch> watch_;
    CHistorySink store_;
};

const std::chrono::system_clock::time_point kStart{std::chrono::milliseconds(1'798'848'000'000)};

TEST(HistoryAlarms, AStandingAlarmAndTheTotalsAreThereAfterARestart) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    EnergyTotals before;
    std::chrono::system_clock::time_point end;
    {
        ProgramRun run(path, {"voltage<3,delay=2,stop-recording"}, kStart);
        for (const std::int32_t millivolts : {3100, 3050, 2990, 2980, 2970}) {
            run.Read(millivolts);
        }
        run.Tick();
        ASSERT_TRUE(run.Watch().Alarms()[0].Active());
        before = run.Totals();
        end = run.Wall();
        run.Close();
        EXPECT_EQ(run.Said().All(), "");
    }
    ASSERT_GT(before.chargeAh, 0);

    CHistoryStore store;
    ASSERT_TRUE(store.Open(path, CHistoryStore::Mode::kRead).ok());
    const std::vector<StoredAlarm> alarms = store.ReadAlarms(0, 0, WallMs({end, {}}));
    ASSERT_EQ(alarms.size(), 1u);
    const HistoryAlarm& rise = alarms[0].alarm;
    EXPECT_EQ(rise.kind, "rise");
    EXPECT_EQ(rise.channel, "voltage");
    EXPECT_EQ(rise.side, "low");
    EXPECT_EQ(rise.limit, 3);
    EXPECT_EQ(rise.value, 2.98);  // the second reading below: the delay's
    EXPECT_EQ(rise.unit, "V");
    EXPECT_EQ(alarms[0].utcMs, WallMs({kStart, {}}) + 4LL * 205);
    store.Close();

    // Started again: the alarm still stands, the totals go on from where they were.
    {
        ProgramRun run(path, {"voltage<3,delay=2,stop-recording"}, end + std::chrono::minutes(5));
        EXPECT_TRUE(run.Watch().Alarms()[0].Active());
        EXPECT_TRUE(run.Watch().AnyStands());
        EXPECT_EQ(run.Totals(), before);
        run.Read(3200);  // back inside: cleared, still to be acknowledged
        EXPECT_TRUE(run.Watch().AnyStands());
        run.Read(3200);
        EXPECT_GT(run.Totals().chargeAh, before.chargeAh);
        run.Close();
    }
    {
        ProgramRun run(path, {"voltage<3,delay=2,stop-recording"}, end + std::chrono::minutes(10));
        EXPECT_FALSE(run.Watch().Alarms()[0].Active());
        EXPECT_TRUE(run.Watch().AnyStands()) << "latched until acknowledged";
        run.Watch().AcknowledgeAll();
        run.Close();
    }
    {
        ProgramRun run(path, {"voltage<3,delay=2,stop-recording"}, end + std::chrono::minutes(15));
        EXPECT_FALSE(run.Watch().AnyStands());
        run.Close();
    }
    ASSERT_TRUE(store.Open(path, CHistoryStore::Mode::kRead).ok());
    std::vector<std::string> kinds;
    for (const StoredAlarm& alarm : store.ReadAlarms(0, 0, WallMs({end, {}}) + 3'600'000)) {
        kinds.push_back(alarm.alarm.kind);
    }
    const std::vector<std::string> expected = {"rise", "clear", "acknowledge"};
    EXPECT_EQ(kinds, expected);
}

// Who looks for the alarm in the store finds it without waiting for the end of the tick.
TEST(HistoryAlarms, MetersSharingAStoreKeepTheirOwnTotalsUpToTheirLastReading) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    const MeterIdentity input{"input", "/dev/ttyUSB0"};
    const MeterIdentity output{"output", "/dev/ttyUSB1"};
    const MeterIdentity silent{"silent", "/dev/ttyUSB2"};
    CSettableClock clock(kStart);
    CEnergySink inputEnergy;
    CEnergySink outputEnergy;
    CEnergySink silentEnergy;
    Messages messages;
    CHistorySink store(path, messages.Handler());
    store.KeepEnergyOf(input, inputEnergy);
    store.KeepEnergyOf(output, outputEnergy);
    store.KeepEnergyOf(silent, silentEnergy);
    const auto read = [&](const MeterIdentity& meter, CEnergySink& energy, std::int32_t mA) {
        clock.Advance(std::chrono::milliseconds(100));
        StampedReading r;
        r.stamp = clock.Now();
        r.meter = &meter;
        r.reading = ReadingOf(5000, mA * 10);
        energy.OnReading(r);
        store.OnReading(r);
    };
    for (int i = 0; i < 6; ++i) {
        read(input, inputEnergy, 100);
        read(output, outputEnergy, 300);
    }
    store.OnStatusTick(clock.Now());
    // Readings after the last tick, their totals written as the meters are let go.
    for (int i = 0; i < 3; ++i) {
        read(input, inputEnergy, 100);
    }
    read(output, outputEnergy, 300);
    for (const CEnergySink* energy : {&inputEnergy, &outputEnergy, &silentEnergy}) {
        store.ForgetEnergy(*energy, clock.Now());
    }
    read(input, inputEnergy, 100);  // kept no more
    store.Close();
    EXPECT_EQ(messages.All(), "");

    CHistoryStore reader;
    ASSERT_TRUE(reader.Open(path, CHistoryStore::Mode::kRead).ok());
    std::map<std::string, std::optional<EnergyTotals>> totals;
    for (const StoredMeter& meter : reader.Meters()) {
        totals[meter.name] = reader.ReadEnergy(meter.id);
    }
    // A meter that never read leaves nothing in the store.
    ASSERT_EQ(totals.size(), 2u);
    ASSERT_TRUE(totals.at("input").has_value());
    ASSERT_TRUE(totals.at("output").has_value());
    EXPECT_EQ(totals.at("input")->readings, 9);
    EXPECT_EQ(totals.at("output")->readings, 7);
    EXPECT_EQ(inputEnergy.Totals().readings, 10);
    // Each its own current over the same 1.4 s: the output's charge three times the input's.
    EXPECT_EQ(totals.at("input")->runMs, 1400);
    EXPECT_EQ(totals.at("output")->runMs, 1400);
    EXPECT_GT(totals.at("input")->chargeAh, 0);
    EXPECT_NEAR(totals.at("output")->chargeAh / totals.at("input")->chargeAh, 3.0, 0.001);
}

TEST(HistoryAlarms, ARiseIsInTheStoreBeforeTheStatusTick) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    ProgramRun run(path, {"voltage<3"}, kStart);
    run.Read(3100);
    run.Read(2900);
    CHistoryStore reader;
    std::vector<StoredAlarm> alarms;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (alarms.empty() && std::chrono::steady_clock::now() < deadline) {
        if (reader.IsOpen() || reader.Open(path, CHistoryStore::Mode::kRead).ok()) {
            alarms = reader.ReadAlarms(0, 0, 1'900'000'000'000);
        }
        std::this_thread::yield();
    }
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].alarm.value, 2.9);
    run.Close();
}

TEST(HistoryAlarms, AStoreOfTheFirstLayoutIsMigratedAndKeepsItsReadings) {
    TempFolder folder;
    const std::string path = folder.File("old.sqlite");
    {
        // As the first version made it: its layout, version 1, one reading.
        CHistoryStore store;
        ASSERT_TRUE(store.Open(path).ok());
        ASSERT_TRUE(
            store.Write({{kMeter, {{1'798'848'000'250, 0, ReadingOf(4100), false}}, {}}}).ok());
        store.Close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "DROP TABLE alarm_event; DROP TABLE energy_total; "
                               "ALTER TABLE tier DROP COLUMN w_n; ALTER TABLE tier DROP COLUMN "
                               "w_min; ALTER TABLE tier DROP COLUMN w_max; ALTER TABLE tier DROP "
                               "COLUMN w_sum; ALTER TABLE tier DROP COLUMN va_n; ALTER TABLE tier "
                               "DROP COLUMN va_min; ALTER TABLE tier DROP COLUMN va_max; ALTER "
                               "TABLE tier DROP COLUMN va_sum; PRAGMA user_version = 1;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    {
        // Read only: left as it is, and without alarms.
        CHistoryStore store;
        ASSERT_TRUE(store.Open(path, CHistoryStore::Mode::kRead).ok());
        EXPECT_TRUE(store.ReadAlarms(0, 0, 1'900'000'000'000).empty());
        EXPECT_FALSE(store.ReadEnergy(1));
    }
    {
        ProgramRun run(path, {"voltage<4"}, kStart + std::chrono::hours(1));
        run.Read(3900);
        run.Close();
        EXPECT_EQ(run.Said().All(), "");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT user_version FROM pragma_user_version), "
                                 "(SELECT count(*) FROM reading), (SELECT count(*) FROM "
                                 "alarm_event), (SELECT count(*) FROM energy_total)",
                                 -1, &query, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), kHistorySchemaVersion);
    EXPECT_EQ(sqlite3_column_int(query, 1), 2);
    EXPECT_EQ(sqlite3_column_int(query, 2), 1);
    EXPECT_EQ(sqlite3_column_int(query, 3), 1);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

}  // namespace
