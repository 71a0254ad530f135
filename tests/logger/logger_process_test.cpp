// SPDX-License-Identifier: MIT
// tolvexusb-logger as a process: simulated meters on pseudo-terminals behind the per-user port
// links, a real history store, a real broker of the test's own.

#include <signal.h>

#include <gtest/gtest.h>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "history/history_sink.h"
#include "history/history_store.h"
#include "sinks/clock.h"
#include "sinks/utc_text.h"
#include "tests/broker/test_broker.h"
#include "tests/sim/sim_process.h"
#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"
#include "tests/support/wait.h"

namespace {

using Readings = std::map<std::string, std::vector<StoredReading>>;

// Every meter's readings in the store, by name, in the store's order.
Readings ReadStore(const std::string& path) {
    CHistoryStore store;
    Readings readings;
    if (!store.Open(path, CHistoryStore::Mode::kRead).ok()) {
        return readings;
    }
    for (const StoredMeter& meter : store.Meters()) {
        std::vector<StoredReading>& of = readings[meter.name];
        store.ReadReadings(meter.id, 0, INT64_MAX, [&](const StoredReading& r) {
            of.push_back(r);
            return true;
        });
    }
    return readings;
}

std::string FormatUtcMs(std::int64_t ms) {
    return FormatUtc(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
}

std::size_t CountOf(const std::string& path, const std::string& meter) {
    const Readings readings = ReadStore(path);
    const auto found = readings.find(meter);
    return found == readings.end() ? 0 : found->second.size();
}

// A simulated meter on port `port` sending `frames` frames of `millivolts`.
ChildProgram Meter(int port, int millivolts, int frames) {
    return StartSim({"--port", std::to_string(port), "--voltage", std::to_string(millivolts),
                     "--frames", std::to_string(frames)});
}

class LoggerProcessTest : public testing::Test {
  protected:
    std::string StorePath() const { return profile_.WorkFile("store.sqlite").toStdString(); }
    std::string ConfigPath() const { return profile_.WorkFile("logger.conf").toStdString(); }
    void WriteConfig(const std::string& meters, const std::string& more = {}) const {
        std::ofstream(ConfigPath()) << "[Meters]\n"
                                    << meters << "[History]\nfile = " << StorePath() << "\n"
                                    << more;
    }
    ChildProgram Logger(const QStringList& more = {}) const {
        return ChildProgram(QStringLiteral(LOGGER_PROGRAM),
                            QStringList{"--config", QString::fromStdString(ConfigPath())} + more);
    }
    // Ends the logger as the service manager would and returns its exit status.
    static int Stop(ChildProgram& logger) {
        logger.Signal(SIGTERM);
        return logger.Wait();
    }

    TestProfile profile_;
};

TEST_F(LoggerProcessTest, TwoMetersGoIntoOneStoreApartAndOneUnpluggedLeavesTheOtherGoingOn) {
    ChildProgram a = Meter(1, 1111, 10);
    ChildProgram b = Meter(2, 2222, 30);
    ASSERT_FALSE(a.FirstLine().empty()) << a.ErrorOutput();
    ASSERT_FALSE(b.FirstLine().empty()) << b.ErrorOutput();
    WriteConfig("a = 1\nb = 2\n");
    ChildProgram logger = Logger();

    // Meter a sends its frames and goes, its line with it, as an adapter pulled out.
    EXPECT_EQ(a.Wait(3 * kWaitMs), 0);
    EXPECT_EQ(b.Wait(3 * kWaitMs), 0);
    // Meter b's last frames were read before its simulator went; the store holds them only once
    // the logger has written what it had on SIGTERM.
    EXPECT_EQ(Stop(logger), 0) << logger.ErrorOutput();

    const Readings readings = ReadStore(StorePath());
    ASSERT_EQ(readings.size(), 2u) << logger.ErrorOutput();
    ASSERT_EQ(readings.at("a").size(), 10u) << logger.ErrorOutput();
    ASSERT_EQ(readings.at("b").size(), 30u) << logger.ErrorOutput();
    for (const auto& [name, voltage] : {std::pair{"a", 1111}, std::pair{"b", 2222}}) {
        for (const StoredReading& r : readings.at(name)) {
            EXPECT_EQ(r.reading.voltage, voltage) << name;
        }
    }
    // b went on for seconds after a was gone.
    EXPECT_GT(readings.at("b").back().utcMs, readings.at("a").back().utcMs + 2000);
    EXPECT_NE(logger.ErrorOutput().find("a: The pseudo-terminal"), std::string::npos)
        << logger.ErrorOutput();
}

TEST_F(LoggerProcessTest, SighupTakesAChangedConfigurationAndKeepsTheOldOneForABadOne) {
    ChildProgram a = Meter(1, 1111, 40);
    ChildProgram b = Meter(2, 2222, 10);
    ASSERT_FALSE(a.FirstLine().empty()) << a.ErrorOutput();
    ASSERT_FALSE(b.FirstLine().empty()) << b.ErrorOutput();
    WriteConfig("a = 1\n");
    ChildProgram logger = Logger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return CountOf(StorePath(), "a") >= 3; }, kWaitMs))
        << logger.ErrorOutput();

    // A mistake: refused, said why, and a goes on as before.
    std::ofstream(ConfigPath()) << "[Meters]\na = 1\nb = 1\n";
    logger.Signal(SIGHUP);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logger.ErrorOutput().find("not used") != std::string::npos; }, kWaitMs));
    EXPECT_NE(logger.ErrorOutput().find("two meters on port 1"), std::string::npos)
        << logger.ErrorOutput();

    // b added: its port opened while a's stays open.
    WriteConfig("a = 1\nb = 2\n");
    logger.Signal(SIGHUP);
    EXPECT_EQ(b.Wait(3 * kWaitMs), 0);
    EXPECT_EQ(a.Wait(3 * kWaitMs), 0);
    EXPECT_EQ(Stop(logger), 0) << logger.ErrorOutput();

    const Readings readings = ReadStore(StorePath());
    // Not one of a's frames lost across both reloads; b's all there from when it was added.
    EXPECT_EQ(readings.at("a").size(), 40u) << logger.ErrorOutput();
    EXPECT_EQ(readings.at("b").size(), 10u) << logger.ErrorOutput();
}

struct MeterRecord {
    std::vector<std::string> alarms;  // "rise voltage high", in time order
    std::optional<EnergyTotals> energy;
    std::size_t readings = 0;
};

// What the store keeps of each meter beside its readings.
std::map<std::string, MeterRecord> ReadRecords(const std::string& path) {
    CHistoryStore store;
    std::map<std::string, MeterRecord> records;
    if (!store.Open(path, CHistoryStore::Mode::kRead).ok()) {
        return records;
    }
    for (const StoredMeter& meter : store.Meters()) {
        MeterRecord& record = records[meter.name];
        for (const StoredAlarm& alarm : store.ReadAlarms(meter.id, INT64_MIN, INT64_MAX)) {
            record.alarms.push_back(alarm.alarm.kind + " " + alarm.alarm.channel + " " +
                                    alarm.alarm.side);
        }
        record.energy = store.ReadEnergy(meter.id);
        store.ReadReadings(meter.id, 0, INT64_MAX, [&](const StoredReading&) {
            ++record.readings;
            return true;
        });
    }
    return records;
}

TEST_F(LoggerProcessTest, EachMetersAlarmsAndEnergyAreKeptInTheStoreAndTakenUpAfterARestart) {
    // a is above its limit from its first frame on; b stays inside its own.
    WriteConfig("a = 1\nb = 2\n", "[Limits]\na = voltage>1.0\nb = voltage>5.0\n");
    std::map<std::string, MeterRecord> first;
    {
        ChildProgram a = Meter(1, 1111, 10);
        ChildProgram b = Meter(2, 2222, 20);
        ASSERT_FALSE(a.FirstLine().empty()) << a.ErrorOutput();
        ASSERT_FALSE(b.FirstLine().empty()) << b.ErrorOutput();
        ChildProgram logger = Logger();
        EXPECT_EQ(a.Wait(3 * kWaitMs), 0);
        EXPECT_EQ(b.Wait(3 * kWaitMs), 0);
        EXPECT_EQ(Stop(logger), 0) << logger.ErrorOutput();
        first = ReadRecords(StorePath());
    }
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.at("a").alarms, std::vector<std::string>{"rise voltage high"});
    EXPECT_TRUE(first.at("b").alarms.empty());
    for (const auto& [name, frames] : {std::pair{"a", 10}, std::pair{"b", 20}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(first.at(name).readings, static_cast<std::size_t>(frames));
        ASSERT_TRUE(first.at(name).energy.has_value());
        EXPECT_EQ(first.at(name).energy->readings, frames);
        EXPECT_GT(first.at(name).energy->runMs, 0);
    }
    // b ran twice as long as a: the totals are each meter's own.
    EXPECT_GT(first.at("b").energy->runMs, first.at("a").energy->runMs + 1000);

    // Again, with a back inside its limit: the alarm that stood at the end stands again, and
    // clears at a's first reading; the totals go on from where they were.
    ChildProgram a = Meter(1, 900, 10);
    ChildProgram b = Meter(2, 2222, 10);
    ASSERT_FALSE(a.FirstLine().empty()) << a.ErrorOutput();
    ASSERT_FALSE(b.FirstLine().empty()) << b.ErrorOutput();
    ChildProgram logger = Logger();
    EXPECT_EQ(a.Wait(3 * kWaitMs), 0);
    EXPECT_EQ(b.Wait(3 * kWaitMs), 0);
    EXPECT_EQ(Stop(logger), 0) << logger.ErrorOutput();
    EXPECT_NE(logger.ErrorOutput().find("a: the alarm of the voltage high limit has stood"),
              std::string::npos)
        << logger.ErrorOutput();
    const std::map<std::string, MeterRecord> second = ReadRecords(StorePath());
    EXPECT_EQ(second.at("a").alarms,
              (std::vector<std::string>{"rise voltage high", "clear voltage high"}));
    EXPECT_TRUE(second.at("b").alarms.empty());
    for (const auto& [name, frames] : {std::pair{"a", 20}, std::pair{"b", 30}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(second.at(name).readings, static_cast<std::size_t>(frames));
        ASSERT_TRUE(second.at(name).energy.has_value());
        EXPECT_EQ(second.at(name).energy->readings, frames);
        EXPECT_GT(second.at(name).energy->runMs, first.at(name).energy->runMs + 1000);
        EXPECT_GT(second.at(name).energy->chargeAh, first.at(name).energy->chargeAh);
    }

    // A third time: the alarm cleared, nothing stands and nothing is told of it.
    ChildProgram again = Meter(1, 900, 5);
    ASSERT_FALSE(again.FirstLine().empty()) << again.ErrorOutput();
    ChildProgram third = Logger();
    EXPECT_EQ(again.Wait(3 * kWaitMs), 0);
    EXPECT_EQ(Stop(third), 0) << third.ErrorOutput();
    EXPECT_EQ(third.ErrorOutput().find("has stood"), std::string::npos) << third.ErrorOutput();
    const std::map<std::string, MeterRecord> last = ReadRecords(StorePath());
    EXPECT_EQ(last.at("a").alarms, second.at("a").alarms);
    ASSERT_TRUE(last.at("a").energy.has_value());
    EXPECT_EQ(last.at("a").energy->readings, 25);
}

// Readings of meter `name` written `daysAgo` days before now, as an earlier run left them.
void WriteOldRun(const std::string& path, const std::string& name, int daysAgo, int readings) {
    CHistorySink sink(path, {});
    const MeterIdentity meter{name, "/dev/ttyUSB9"};
    CSettableClock clock(std::chrono::system_clock::now() - std::chrono::hours(24 * daysAgo));
    for (int i = 0; i < readings; ++i) {
        clock.Advance(std::chrono::milliseconds(205));
        StampedReading reading;
        reading.stamp = clock.Now();
        reading.meter = &meter;
        sink.OnReading(reading);
    }
    sink.OnStatusTick(clock.Now());
    sink.Close();
}

TEST_F(LoggerProcessTest, TheDaysToKeepDeleteWhatIsOlderAndAReloadTakesNewOnes) {
    for (const auto& [name, days] : {std::pair{"d120", 120}, {"d60", 60}, {"d1", 1}}) {
        WriteOldRun(StorePath(), name, days, 30);
    }
    ChildProgram a = Meter(1, 1111, 60);
    ASSERT_FALSE(a.FirstLine().empty()) << a.ErrorOutput();
    const auto oldRunsLeft = [&] {
        std::set<std::string> left;
        for (const auto& [name, readings] : ReadStore(StorePath())) {
            if (name != "a" && !readings.empty()) {
                left.insert(name);
            }
        }
        return left;
    };
    WriteConfig("a = 1\n", "retention-days = 150\n");
    ChildProgram logger = Logger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return logger.ErrorOutput().find("kept for 150 days") != std::string::npos &&
                   CountOf(StorePath(), "a") >= 1;
        },
        kWaitMs))
        << logger.ErrorOutput();
    EXPECT_EQ(oldRunsLeft(), (std::set<std::string>{"d1", "d120", "d60"}));
    // Each step: the days to keep from the reload on, and the old runs left once it is applied.
    const struct {
        int days;
        std::set<std::string> left;
    } steps[] = {
        {90, {"d1", "d60"}},
        {30, {"d1"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.days);
        WriteConfig("a = 1\n", "retention-days = " + std::to_string(step.days) + "\n");
        logger.Signal(SIGHUP);
        ASSERT_TRUE(QTest::qWaitFor([&] { return oldRunsLeft() == step.left; }, 2 * kWaitMs))
            << logger.ErrorOutput();
    }
    EXPECT_EQ(a.Wait(3 * kWaitMs), 0);
    EXPECT_EQ(Stop(logger), 0) << logger.ErrorOutput();
    // What is kept is whole, and the meter's own readings all went in across the reloads.
    const Readings readings = ReadStore(StorePath());
    EXPECT_EQ(readings.at("d1").size(), 30u);
    EXPECT_EQ(readings.at("a").size(), 60u) << logger.ErrorOutput();
}

TEST_F(LoggerProcessTest, AConfigurationThatCannotRunEndsItWithItsOwnStatus) {
    struct Case {
        std::string config;
        std::string said;
    };
    const Case cases[] = {
        {"[Meters]\n", "no meter to log"},
        {"[Meters]\na = 1\n[MQTT]\nurl = ftp://127.0.0.1\n", "ftp"},
        {"[Meters]\na = 1\n[MQTT]\nurl = mqtt://127.0.0.1\nuser = u\npassword-file = "
         "/nonexistent\n",
         "password file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        std::ofstream(ConfigPath()) << c.config;
        ChildProgram logger = Logger();
        EXPECT_EQ(logger.Wait(), 78);
        EXPECT_NE(logger.ErrorOutput().find(c.said), std::string::npos) << logger.ErrorOutput();
    }
    ChildProgram bad(QStringLiteral(LOGGER_PROGRAM), {"--mqtt-password", "secret"});
    EXPECT_EQ(bad.Wait(), 2);
    EXPECT_EQ(bad.ErrorOutput().find("secret"), std::string::npos) << bad.ErrorOutput();
}

class LoggerBrokerTest : public LoggerProcessTest {
  protected:
    void SetUp() override {
        if (TestBroker::Program().isEmpty()) {
            GTEST_SKIP() << "no mosquitto broker here (Debian's package mosquitto)";
        }
        ASSERT_TRUE(broker_.Start()) << broker_.Log();
    }
    TestBroker broker_;
};

struct StateTimes {
    std::vector<std::string> live;
    std::vector<std::string> late;
};

std::size_t LinesWith(const std::string& text, const std::string& part) {
    std::size_t lines = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++lines;
    }
    return lines;
}

StateTimes TimesOf(const std::vector<std::string>& payloads) {
    StateTimes times;
    for (const std::string& payload : payloads) {
        const std::size_t at = payload.find("\"time\":\"");
        if (at == std::string::npos) {
            continue;
        }
        const std::string time = payload.substr(at + 8, 24);
        (payload.find("\"late\":true") != std::string::npos ? times.late : times.live)
            .push_back(time);
    }
    return times;
}

TEST_F(LoggerBrokerTest, ABrokerKilledAndRestartedLosesNothingAndGetsTheMissedReadingsLateInOrder) {
    ChildProgram a = Meter(1, 1111, 50);
    ChildProgram b = Meter(2, 2222, 50);
    ASSERT_FALSE(a.FirstLine().empty()) << a.ErrorOutput();
    ASSERT_FALSE(b.FirstLine().empty()) << b.ErrorOutput();
    WriteConfig("a = 1\nb = 2\n");
    auto before = std::make_unique<TestSubscriber>(broker_.Port(), "tolvexusb/+/state");
    ASSERT_TRUE(QTest::qWaitFor([&] { return before->Subscribed(); }, kWaitMs));
    ChildProgram logger =
        Logger({"--mqtt", QString::fromStdString(broker_.Url()), "--mqtt-every-reading"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return before->On("tolvexusb/b/state").size() >= 3; }, kWaitMs))
        << logger.ErrorOutput();

    broker_.Kill();
    const std::size_t storedAtKill = CountOf(StorePath(), "a");
    // The store goes on without the broker, which the logger has found gone.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return CountOf(StorePath(), "a") >= storedAtKill + 8 &&
                   logger.ErrorOutput().find("b: MQTT: no connection") != std::string::npos;
        },
        2 * kWaitMs))
        << logger.ErrorOutput();

    // The logger held still while the broker comes back and the test subscribes, so that the
    // subscriber is there before anything is sent again.
    logger.Signal(SIGSTOP);
    ASSERT_TRUE(broker_.Start()) << broker_.Log();
    TestSubscriber after(broker_.Port(), "tolvexusb/+/state");
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.Subscribed(); }, kWaitMs));
    logger.Signal(SIGCONT);

    EXPECT_EQ(a.Wait(3 * kWaitMs), 0);
    EXPECT_EQ(b.Wait(3 * kWaitMs), 0);
    // Written at the logger's next status tick.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return CountOf(StorePath(), "a") == 50 && CountOf(StorePath(), "b") == 50; },
        kWaitMs))
        << logger.ErrorOutput();
    const Readings readings = ReadStore(StorePath());
    for (const std::string name : {"a", "b"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(readings.at(name).size(), 50u) << logger.ErrorOutput();
        const std::string topic = "tolvexusb/" + name + "/state";
        std::set<std::string> stored;
        for (const StoredReading& r : readings.at(name)) {
            stored.insert(FormatUtcMs(r.utcMs));
        }
        // Every stored reading reaches the broker, live or late.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::set<std::string> seen;
                for (const auto* subscriber : {before.get(), &after}) {
                    const StateTimes times = TimesOf(subscriber->On(topic));
                    seen.insert(times.live.begin(), times.live.end());
                    seen.insert(times.late.begin(), times.late.end());
                }
                return std::includes(seen.begin(), seen.end(), stored.begin(), stored.end());
            },
            2 * kWaitMs))
            << logger.ErrorOutput();
        const StateTimes after_ = TimesOf(after.On(topic));
        EXPECT_FALSE(after_.live.empty());  // publishing resumed
        ASSERT_FALSE(after_.late.empty());
        EXPECT_TRUE(std::is_sorted(after_.late.begin(), after_.late.end()));
        // One line when the link was lost, however many attempts failed, and one when it was
        // back.
        EXPECT_EQ(LinesWith(logger.ErrorOutput(), name + ": MQTT: no connection"), 1u)
            << logger.ErrorOutput();
        EXPECT_EQ(LinesWith(logger.ErrorOutput(), name + ": MQTT: connected"), 2u)
            << logger.ErrorOutput();
    }
    EXPECT_EQ(Stop(logger), 0) << logger.ErrorOutput();
}

TEST_F(LoggerBrokerTest, AReloadOntoAnotherStoreDuringAnOutageSendsTheMissedReadingsFromBoth) {
    ChildProgram a = Meter(1, 1111, 80);
    ASSERT_FALSE(a.FirstLine().empty()) << a.ErrorOutput();
    const std::string second = profile_.WorkFile("second.sqlite").toStdString();
    WriteConfig("a = 1\n");
    TestSubscriber before(broker_.Port(), "tolvexusb/+/state");
    ASSERT_TRUE(QTest::qWaitFor([&] { return before.Subscribed(); }, kWaitMs));
    ChildProgram logger =
        Logger({"--mqtt", QString::fromStdString(broker_.Url()), "--mqtt-every-reading"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return before.On("tolvexusb/a/state").size() >= 3; }, kWaitMs))
        << logger.ErrorOutput();

    // The broker goes; readings are missed into the first store, then into the second after a
    // reload that changes the store alone and keeps the broker's link.
    broker_.Kill();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logger.ErrorOutput().find("a: MQTT: no connection") != std::string::npos; },
        2 * kWaitMs))
        << logger.ErrorOutput();
    const std::size_t storedAtLoss = CountOf(StorePath(), "a");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return CountOf(StorePath(), "a") >= storedAtLoss + 5; }, kWaitMs))
        << logger.ErrorOutput();
    std::ofstream(ConfigPath()) << "[Meters]\na = 1\n[History]\nfile = " << second << "\n";
    logger.Signal(SIGHUP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CountOf(second, "a") >= 5; }, 2 * kWaitMs))
        << logger.ErrorOutput();

    logger.Signal(SIGSTOP);
    ASSERT_TRUE(broker_.Start()) << broker_.Log();
    TestSubscriber after(broker_.Port(), "tolvexusb/+/state");
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.Subscribed(); }, kWaitMs));
    logger.Signal(SIGCONT);
    // Publishing has resumed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return TimesOf(after.On("tolvexusb/a/state")).live.size() >= 3; }, 2 * kWaitMs))
        << logger.ErrorOutput();

    std::set<std::string> stored;
    for (const std::string& path : {StorePath(), second}) {
        const Readings readings = ReadStore(path);
        for (const StoredReading& r : readings.at("a")) {
            stored.insert(FormatUtcMs(r.utcMs));
        }
    }
    // Every reading of both stores up to the broker's return reaches it, live or late.
    const auto missing = [&] {
        std::set<std::string> seen;
        for (const auto* subscriber : {&before, &after}) {
            const StateTimes times = TimesOf(subscriber->On("tolvexusb/a/state"));
            seen.insert(times.live.begin(), times.live.end());
            seen.insert(times.late.begin(), times.late.end());
        }
        std::vector<std::string> left;
        std::set_difference(stored.begin(), stored.end(), seen.begin(), seen.end(),
                            std::back_inserter(left));
        return left;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return missing().empty(); }, 2 * kWaitMs))
        << missing().size() << " of " << stored.size() << " (" << CountOf(StorePath(), "a") << " + "
        << CountOf(second, "a") << ") missing, the first "
        << (missing().empty() ? "" : missing().front()) << "\n"
        << logger.ErrorOutput();
    const StateTimes late = TimesOf(after.On("tolvexusb/a/state"));
    EXPECT_TRUE(std::is_sorted(late.late.begin(), late.late.end()));
    EXPECT_EQ(Stop(logger), 0) << logger.ErrorOutput();
}

}  // namespace
