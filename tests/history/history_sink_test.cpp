// SPDX-License-Identifier: MIT
// The store sink against a real SQLite file: sequences of readings, gaps and clock changes as a
// session hands them on, and every one of them read back in order with its stamp.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

#include "tests/history/history_fixture.h"

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

struct Sequence {
    const char* name;
    // r: a reading, t: a status tick, q: the meter goes quiet, s: it sends again, n: the port is
    // lost, p: it is back, w: 5 s without anything, b: the wall clock set back an hour, f: set
    // forward two hours, 0: set back by 20 ms (within the tolerance of a step)
    const char* steps;
};

constexpr Sequence kSequences[] = {
    {"Steady", "rrrrrrtrrrrrrtrrrrrrtrrrrrrt"},
    {"UntickedTailIsWrittenOnClose", "rrrrrrtrrr"},
    {"MeterQuietBetweenRuns", "rrrrrtqtwtwtsrrrrrt"},
    {"PortLostAndBack", "rrrtnwtwtwtprrrt"},
    {"ClockBackAnHour", "rrrrrtbrrrrrt"},
    {"ClockForwardTwoHours", "rrrrrtfrrrrrt"},
    {"ClockBackWithinABatch", "rrrbrrrtrrrt"},
    {"ClockBackAndForward", "rrtbrrtfrrtbrrt"},
    {"SmallSlewBackKeepsOrder", "rrr0rrr0rrt"},
    {"EventsOnly", "qtwtnt"},
};

class SequenceTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(SequenceTest, EveryReadingAndEventIsStoredInOrderWithItsStamp) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    Messages messages;
    std::vector<std::string> events;
    {
        CHistorySink sink(path, messages.Handler());
        SessionDriver session(sink);
        for (const char* step = GetParam().steps; *step != '\0'; ++step) {
            switch (*step) {
                case 'r':
                    session.Reading();
                    break;
                case 't':
                    session.Tick();
                    break;
                case 'q':
                    session.Event(SessionEvent::kMeterQuiet);
                    events.push_back("meter_quiet");
                    break;
                case 's':
                    session.Event(SessionEvent::kMeterSending);
                    events.push_back("meter_sending");
                    break;
                case 'n':
                    session.Event(SessionEvent::kPortNotReady, "device gone");
                    events.push_back("port_not_ready");
                    break;
                case 'p':
                    session.Event(SessionEvent::kPortReady);
                    events.push_back("port_ready");
                    break;
                case 'w':
                    session.Wait(std::chrono::seconds(5));
                    break;
                case 'b':
                    session.SetWall(session.Wall() - hours(1));
                    break;
                case 'f':
                    session.SetWall(session.Wall() + hours(2));
                    break;
                case '0':
                    session.SetWall(session.Wall() - milliseconds(20));
                    break;
                default:
                    FAIL() << "no such step " << *step;
            }
        }
        sink.Close();
        EXPECT_EQ(sink.GetCounts().written, static_cast<std::int64_t>(session.Walls().size()));
        const std::vector<StoredReading> rows = AllReadings(path);
        ASSERT_EQ(rows.size(), session.Walls().size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].reading.voltage, 1000 + static_cast<std::int32_t>(i)) << i;
            EXPECT_EQ(rows[i].utcMs, session.Walls()[i]) << i;
            if (i > 0) {
                // The span between two readings is the monotonic clock's, whatever the wall did.
                const std::int64_t span = rows[i].timeMs - rows[i - 1].timeMs;
                const std::int64_t monotonic = session.Monotonic()[i] - session.Monotonic()[i - 1];
                EXPECT_LE(std::abs(span - monotonic), CTimeline::kStepToleranceMs) << i;
                EXPECT_GT(span, 0) << i;
            }
        }
        CHistoryStore store;
        store.Open(path, CHistoryStore::Mode::kRead);
        const auto stored = store.ReadEvents(0, 0, std::numeric_limits<std::int64_t>::max());
        ASSERT_EQ(stored.size(), events.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].kind, events[i]);
            EXPECT_EQ(stored[i].utcMs, session.EventWalls()[i]);
        }
        // Both summaries count every reading, with the extremes of the readings themselves.
        for (const std::int64_t span : kTierSpans) {
            std::int64_t count = 0;
            std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
            std::int64_t highest = std::numeric_limits<std::int64_t>::min();
            for (const TierRow& row :
                 store.ReadTier(0, span, 0, std::numeric_limits<std::int64_t>::max() / 128)) {
                count += row.voltage.count;
                if (row.voltage.count > 0) {
                    lowest = std::min(lowest, row.voltage.min);
                    highest = std::max(highest, row.voltage.max);
                }
                EXPECT_EQ(row.current.sum, row.current.count * 500 * 100) << "1 mA steps in 10 uA";
            }
            EXPECT_EQ(count, static_cast<std::int64_t>(rows.size()));
            if (!rows.empty()) {
                EXPECT_EQ(lowest, 1000);
                EXPECT_EQ(highest, 1000 + static_cast<std::int64_t>(rows.size()) - 1);
            }
        }
    }
    EXPECT_EQ(messages.All(), "");
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequenceTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// A run after the clock was set back behind the last run's readings goes on after them.
TEST(HistorySink, ARunAfterTheClockWasSetBackFollowsTheLastRun) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    std::vector<std::int64_t> walls;
    std::chrono::system_clock::time_point end;
    {
        CHistorySink sink(path, {});
        SessionDriver first(sink);
        for (int i = 0; i < 12; ++i) {
            first.Reading();
        }
        first.Tick();
        walls = first.Walls();
        end = first.Wall();
    }
    {
        CHistorySink sink(path, {});
        SessionDriver second(sink, end - hours(1));
        for (int i = 0; i < 12; ++i) {
            second.Reading();
        }
        second.Tick();
        walls.insert(walls.end(), second.Walls().begin(), second.Walls().end());
    }
    const std::vector<StoredReading> rows = AllReadings(path);
    ASSERT_EQ(rows.size(), 24u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].reading.voltage, 1000 + static_cast<std::int32_t>(i % 12)) << i;
        EXPECT_EQ(rows[i].utcMs, walls[i]) << i;
    }
    // The second run's readings stand after the first's, stamped an hour earlier.
    EXPECT_GT(rows[12].timeMs, rows[11].timeMs);
    EXPECT_LT(rows[12].utcMs, rows[11].utcMs);
}

TEST(HistorySink, MetersKeepTheirOwnReadings) {
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    {
        CHistorySink sink(path, {});
        SessionDriver session(sink);
        for (int i = 0; i < 30; ++i) {
            session.SetMeter(i % 3 == 0 ? MeterIdentity{"left", "/dev/ttyUSB0"}
                                        : MeterIdentity{"right", "/dev/ttyUSB1"});
            session.Reading();
            if (i % 6 == 5) {
                session.Tick();
            }
        }
    }
    CHistoryStore store;
    store.Open(path, CHistoryStore::Mode::kRead);
    const auto meters = store.Meters();
    ASSERT_EQ(meters.size(), 2u);
    EXPECT_EQ(meters[0].name, "left");
    EXPECT_EQ(meters[1].device, "/dev/ttyUSB1");
    EXPECT_EQ(AllReadings(path, meters[0].id).size(), 10u);
    EXPECT_EQ(AllReadings(path, meters[1].id).size(), 20u);
    EXPECT_EQ(AllReadings(path).size(), 30u);
}

TEST(HistorySink, DefaultPathFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string restore = saved != nullptr ? saved : "";
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "/tmp/data-home", 1);
    EXPECT_EQ(DefaultHistoryPath(), "/tmp/data-home/Halvorn/tolvexusb/history.sqlite");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DefaultHistoryPath(), "/home/someone/.local/share/Halvorn/tolvexusb/history.sqlite");
    if (saved != nullptr) {
        ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
