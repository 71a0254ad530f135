// SPDX-License-Identifier: MIT
// The simulator and the program's own port and session, end to end through a pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>

#include "meter/reading.h"
#include "port/meter_port.h"
#include "session/meter_session.h"
#include "sim_process.h"
#include "tests/support/reading_log.h"
#include "tests/support/test_profile.h"
#include "tests/support/wait.h"
#include "tests/support/warning_recorder.h"

namespace {

using namespace std::chrono_literals;

// Runs the program's poll step on `port`, decoding every frame, until `count` frames or a
// deadline; the caller's assertions on what came tell what was missing.
std::vector<MeterReading> ReadReadings(CMeterPort& port, std::size_t count,
                                       int deadlineMs = 2 * kWaitMs) {
    WarningRecorder warnings;
    ReadingLog log;
    CMeterSession session(port, warnings);
    session.AddSink(log);
    static_cast<void>(QTest::qWaitFor(
        [&] {
            session.OnPollTick();
            return log.readings.size() >= count;
        },
        deadlineMs));
    EXPECT_TRUE(warnings.texts.empty());
    return log.readings;
}

// A private XDG_CONFIG_HOME, where the simulator links the port numbers.
class SimPortTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so port links made in one test are not seen
    // by the next.
    TestProfile profile;
};

// The part of a MeterReading that a case checks. The marks are '+' for dc+, '-' for dc- and '~'
// for ac.
struct Shown {
    char voltageLetter;
    std::int32_t voltage;
    char voltageMark;
    char currentLetter;
    bool highCurrent;
    std::int32_t current;
    char currentMark;
};

struct SentReading {
    std::vector<std::string> options;
    Shown shown;
};

TEST_F(SimPortTest, ProgramReadsBackWhatTheSimulatorWasToldToSend) {
    // The first row passes no options of its own and so pins the defaults. The last row names no
    // kinds and still expects '+' and '~', the default kinds. A change of defaults in the
    // simulator has to be followed here.
    const SentReading cases[] = {
        {{}, {'C', 2658, '+', 'A', false, 200, '~'}},
        {{"--voltage-range=A", "--voltage=187", "--voltage-kind=ac", "--current-range=B",
          "--current=5999", "--current-kind=dc-", "--input=high"},
         {'A', 187, '~', 'B', true, 5999, '-'}},
        {{"--voltage-range=H", "--voltage=750000", "--voltage-kind=dc-", "--current-range=D",
          "--current=0", "--current-kind=dc+"},
         {'H', 750000, '-', 'D', false, 0, '+'}},
        {{"--voltage-range=B", "--voltage=1", "--current-range=C", "--current=1234", "--input=low",
          "--fast"},
         {'B', 1, '+', 'C', false, 1234, '~'}},
    };
    int portNumber = 0;
    for (const SentReading& c : cases) {
        // Each case gets its own port number, here 1 to 4, so it never meets the link of the case
        // before. The simulator takes only 1 to 9, which bounds the length of the table.
        ++portNumber;
        SCOPED_TRACE(portNumber);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--port", std::to_string(portNumber), "--frames", "3"});
        ChildProgram sim = StartSim(options);
        // The device line is awaited before the port is opened: once it is out, the link for the
        // port number is in place.
        ASSERT_FALSE(sim.FirstLine().empty()) << sim.ErrorOutput();
        // The port keeps a pointer to the recorder, so the recorder is declared first and outlives
        // it.
        WarningRecorder warnings;
        CMeterPort port(&warnings);
        port.OpenPort(portNumber);
        ASSERT_EQ(port.GetState(), PortState::kReady);

        const std::vector<MeterReading> readings = ReadReadings(port, 3);
        ASSERT_EQ(readings.size(), 3u);
        for (const MeterReading& r : readings) {
            EXPECT_EQ(r.voltageLetter, c.shown.voltageLetter);
            EXPECT_EQ(r.voltage, c.shown.voltage);
            EXPECT_EQ(r.voltageMark, c.shown.voltageMark);
            EXPECT_EQ(r.currentLetter, c.shown.currentLetter);
            EXPECT_EQ(r.highCurrent, c.shown.highCurrent);
            EXPECT_TRUE(r.currentKnown);
            EXPECT_EQ(r.current, c.shown.current);
            EXPECT_EQ(r.currentMark, c.shown.currentMark);
        }
        // With --frames 3 the simulator ends by itself once its frames are sent, so no signal is
        // needed.
        EXPECT_EQ(sim.Wait(), 0);
        EXPECT_TRUE(warnings.texts.empty());
    }
}

TEST_F(SimPortTest, DriftingValuesChangeAndStayNearTheTarget) {
    ChildProgram sim = StartSim({"--port", "1", "--drift", "20", "--voltage", "10000", "--current",
                                 "1000", "--frames", "40", "--fast"});
    ASSERT_FALSE(sim.FirstLine().empty()) << sim.ErrorOutput();
    CMeterPort port;
    port.OpenPort(1);
    const std::vector<MeterReading> readings = ReadReadings(port, 40);
    ASSERT_EQ(readings.size(), 40u);
    // Both bounds start from the first reading, which the size check above guarantees to exist.
    std::int32_t lo = readings[0].voltage;
    std::int32_t hi = lo;
    for (const MeterReading& r : readings) {
        lo = std::min(lo, r.voltage);
        hi = std::max(hi, r.voltage);
        // A drift of 20 percent allows 10000 plus or minus 2000 for the voltage and 1000 plus or
        // minus 200 for the current.
        EXPECT_GE(r.voltage, 8000);
        EXPECT_LE(r.voltage, 12000);
        EXPECT_GE(r.current, 800);
        EXPECT_LE(r.current, 1200);
        EXPECT_EQ(r.voltageMark, '+');
    }
    // The allowed band is 4000 wide; without this check, values that never moved would pass as
    // well.
    EXPECT_GT(hi - lo, 1000) << "a watcher should see the display move";
}

// A meter unplugged during a recording and plugged back in: the port finds it again by itself.
TEST_F(SimPortTest, PortFindsTheMeterAgainAfterItWasGone) {
    WarningRecorder warnings;
    CMeterPort port(&warnings);
    // A short interval, so that the port reconnects well within the deadline of ReadReadings.
    port.SetRetryInterval(100ms);
    {
        // The inner block ends the first simulator before the second one asks for the same port
        // number.
        ChildProgram first = StartSim({"--port", "2", "--frames", "2", "--voltage", "1111"});
        ASSERT_FALSE(first.FirstLine().empty());
        port.OpenPort(2);
        ASSERT_EQ(port.GetState(), PortState::kReady);
        const std::vector<MeterReading> before = ReadReadings(port, 2);
        ASSERT_EQ(before.size(), 2u);
        EXPECT_EQ(before[1].voltage, 1111);
        EXPECT_EQ(first.Wait(), 0);
    }
    // The first simulator is gone with its line.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            // No session polls the port at this point, so the test reads it directly until the
            // state falls to kNotOpen.
            if (port.GetState() != PortState::kNotOpen) {
                port.ReadBytes();
            }
            return port.GetState() == PortState::kNotOpen;
        },
        kWaitMs));
    ASSERT_EQ(port.GetState(), PortState::kNotOpen);
    // A lost line is not the same as a closed port: the port is not open but goes on looking.
    EXPECT_TRUE(port.IsRetrying());

    ChildProgram second = StartSim({"--port", "2", "--frames", "3", "--voltage", "2222"});
    ASSERT_FALSE(second.FirstLine().empty()) << second.ErrorOutput();
    // OpenPort is not called again; the port has to reconnect by itself while ReadReadings runs
    // the event loop.
    const std::vector<MeterReading> after = ReadReadings(port, 2);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(port.GetState(), PortState::kReady);
    // The value differs from the first simulator's 1111, so it proves that the reading came over
    // the new line.
    EXPECT_EQ(after[1].voltage, 2222);
    EXPECT_TRUE(warnings.texts.empty());
}

}  // namespace
