// SPDX-License-Identifier: MIT
// The session on a meter line in memory: what its sinks are handed, from tables of what the meter
// sends and of the ticks between.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "meter/reading_text.h"
#include "session/meter_session.h"
#include "tests/meter/test_frames.h"
#include "tests/support/case_name.h"
#include "tests/support/memory_byte_source.h"
#include "tests/support/reading_log.h"
#include "tests/support/warning_recorder.h"
#include "trend/trend_history.h"

namespace {

using namespace std::chrono_literals;

const Frame kLow = SampleFrame(false, 0);
const Frame kHigh = SampleFrame(true, 3);

class MeterSessionTest : public ::testing::Test {
  protected:
    MeterSessionTest() {
        session.AddSink(log);
        line.Plug(1);
    }
    // What the meter sends, then as many poll ticks as the line needs, each 100 ms later.
    void Send(const std::vector<Frame>& frames) {
        for (const Frame& frame : frames) {
            line.Write(OnWire(frame));
        }
        while (line.Pending() > 0) {
            Poll();
        }
    }
    void Poll() {
        clock.Advance(100ms);
        session.OnPollTick();
    }
    std::vector<SessionEvent> Events() const {
        std::vector<SessionEvent> events;
        for (const StateChange& change : log.changes) {
            events.push_back(change.event);
        }
        return events;
    }

    CMemoryByteSource line;
    WarningRecorder warnings;
    CSettableClock clock{std::chrono::system_clock::time_point(1234567890123ms)};
    CMeterSession session{line, warnings, clock};
    ReadingLog log;
};

// Each reading once, as the texts the user's separator gives, at the clock's time when its frame
// completed, from the meter it came from.
TEST_F(MeterSessionTest, EveryReadingGoesToTheSinksStampedOnce) {
    session.SetSeparator(',');
    session.SetMeter({"port 1", "memory line 1"});
    session.OpenPort(1);
    const Stamp opened = clock.Now();
    Send({kLow, kHigh});
    ASSERT_EQ(log.readings.size(), 2u);
    EXPECT_EQ(log.texts[0], BuildReadingTexts(ComputeReading(kLow, CalibrationTable{}), ','));
    EXPECT_EQ(log.texts[1], BuildReadingTexts(ComputeReading(kHigh, CalibrationTable{}), ','));
    EXPECT_TRUE(log.readings[1].highCurrent);
    EXPECT_EQ(log.meters[0], "port 1");
    // Both came in one read, at one tick.
    EXPECT_EQ(WallMs(log.stamps[0]), WallMs(opened) + 100);
    EXPECT_EQ(MonotonicMs(log.stamps[1]), MonotonicMs(opened) + 100);
    EXPECT_EQ(session.RecordLine(), log.texts[1].recordLine);
}

// A wall clock set back keeps the order on the monotonic time.
TEST_F(MeterSessionTest, AWallClockSetBackLeavesTheMonotonicOrder) {
    session.OpenPort(1);
    Send({kLow});
    clock.SetWall(std::chrono::system_clock::time_point(1000000000000ms));
    Send({kLow});
    ASSERT_EQ(log.stamps.size(), 2u);
    EXPECT_LT(WallMs(log.stamps[1]), WallMs(log.stamps[0]));
    EXPECT_EQ(MonotonicMs(log.stamps[1]) - MonotonicMs(log.stamps[0]), 100);
}

struct TickCase {
    const char* name;
    std::vector<std::vector<Frame>> windows;  // what comes between two status ticks
    std::vector<SessionEvent> events;         // after the port's first report
};

void PrintTo(const TickCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionTickTest : public MeterSessionTest, public ::testing::WithParamInterface<TickCase> {};

// A status tick tells the sinks whether the meter started or stopped sending, only on a change;
// every tick ends with OnStatusTick and clears the fresh-data flag.
TEST_P(SessionTickTest, StatusTicksTellOnlyAChangeOfSending) {
    session.OpenPort(1);
    ASSERT_EQ(Events(), std::vector<SessionEvent>{SessionEvent::kPortReady});
    log.changes.clear();
    for (const std::vector<Frame>& window : GetParam().windows) {
        Send(window);
        EXPECT_EQ(session.FreshData(), !window.empty());
        session.OnStatusTick();
        EXPECT_FALSE(session.FreshData());
    }
    EXPECT_EQ(Events(), GetParam().events);
    EXPECT_EQ(log.ticks.size(), GetParam().windows.size());
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, SessionTickTest,
    ::testing::Values(TickCase{"QuietFromTheStart", {{}, {}, {}}, {SessionEvent::kMeterQuiet}},
                      TickCase{
                          "SendingFromTheStart", {{kLow}, {kHigh}}, {SessionEvent::kMeterSending}},
                      TickCase{"QuietThenSendingThenQuiet",
                               {{}, {kLow}, {kLow, kHigh}, {}, {}},
                               {SessionEvent::kMeterQuiet, SessionEvent::kMeterSending,
                                SessionEvent::kMeterQuiet}}),
    CaseName());

// The port's state and its reason go to the sinks when they change, not at every tick.
TEST_F(MeterSessionTest, ThePortIsReportedWhenItsStateOrReasonChanges) {
    line.Unplug();
    session.OpenPort(1);
    ASSERT_EQ(Events(), std::vector<SessionEvent>{SessionEvent::kPortNotReady});
    EXPECT_EQ(log.changes[0].portState, PortState::kNotOpen);
    EXPECT_NE(log.changes[0].reason.find("trying again"), std::string::npos)
        << log.changes[0].reason;
    Poll();
    Poll();
    EXPECT_EQ(log.changes.size(), 1u);

    line.Plug(1);
    Poll();
    ASSERT_EQ(Events(),
              (std::vector<SessionEvent>{SessionEvent::kPortNotReady, SessionEvent::kPortReady}));
    EXPECT_TRUE(log.changes[1].reason.empty());
    line.Unplug();
    Poll();
    ASSERT_EQ(log.changes.size(), 3u);
    EXPECT_EQ(log.changes[2].event, SessionEvent::kPortNotReady);
}

TEST_F(MeterSessionTest, RecordingIsReportedWithTheFilesName) {
    session.ReportRecording(true, "rec.txt");
    session.ReportRecording(false);
    ASSERT_EQ(Events(), (std::vector<SessionEvent>{SessionEvent::kRecordingStarted,
                                                   SessionEvent::kRecordingStopped}));
    EXPECT_EQ(log.changes[0].detail, "rec.txt");
}

// Half a frame, the line is lost, and the meter comes back in the middle of another frame: the
// bytes of the two connections never make one frame.
TEST_F(MeterSessionTest, EachConnectionStartsAFreshFrame) {
    session.OpenPort(1);
    const std::vector<std::uint8_t> wire = OnWire(kLow);
    line.Write(std::span(wire).first(200));
    Poll();
    line.Unplug();
    Poll();
    ASSERT_NE(session.GetPortState(), PortState::kReady);
    line.Plug(1);
    Poll();
    ASSERT_EQ(session.GetPortState(), PortState::kReady);
    // More than the half frame lacks, and no sync byte among them.
    const std::vector<std::uint8_t> rest(wire.begin() + 2, wire.end());
    line.Write(rest);
    Send({kHigh});
    ASSERT_EQ(log.readings.size(), 1u) << "a frame was made of bytes from two connections";
    EXPECT_TRUE(log.readings[0].highCurrent);
}

// While the session lives the port's warnings are its front-end's; afterwards the port's own.
TEST_F(MeterSessionTest, WarningsGoToTheFrontEndWhileTheSessionLives) {
    CMemoryByteSource refusing;
    refusing.Plug(1);
    refusing.RefuseReadMode(true);
    WarningRecorder portWarnings;
    refusing.SetWarnings(&portWarnings);
    {
        CMeterSession withWindow(refusing, warnings);
        warnings.onWarning = [&] {
            EXPECT_EQ(refusing.GetState(), PortState::kNotOpen);
            withWindow.OnPollTick();
        };
        withWindow.OpenPort(1);
        EXPECT_EQ(refusing.GetState(), PortState::kNotConfigured);
        refusing.Write(OnWire(kLow));
        for (int i = 0; i < 5; ++i) {
            withWindow.OnPollTick();
        }
        EXPECT_EQ(refusing.Pending(), OnWire(kLow).size()) << "a port in state 1 was read";
    }
    EXPECT_EQ(warnings.texts, (std::vector<std::string>{"Not able to set Timeouts"}));
    EXPECT_TRUE(portWarnings.texts.empty());
    refusing.OpenPort(1);
    EXPECT_EQ(portWarnings.texts, (std::vector<std::string>{"Not able to set Timeouts"}));
}

TEST_F(MeterSessionTest, EveryFrameGoesIntoTheHistoryAtTheClocksTime) {
    CTrendHistory history;
    session.AddSink(history);
    session.ProcessFrame(kLow);
    clock.Advance(100ms);
    session.ProcessFrame(kHigh);
    ASSERT_EQ(history.Size(), 2u);
    EXPECT_EQ(history.At(0).timeMs, 1234567890123);
    EXPECT_EQ(history.At(1).timeMs, 1234567890223);
    EXPECT_TRUE(history.At(1).reading.highCurrent);
}

}  // namespace
