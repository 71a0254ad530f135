// SPDX-License-Identifier: MIT
#include <QFile>
#include <algorithm>
#include <span>

#include "session_fixture.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;
using Window = std::vector<Frame>;  // what the meter sends between two status ticks

const Frame kLow = SampleFrame(false, 0);
const Frame kHigh = SampleFrame(true, 3);

struct StreamCase {
    const char* name;
    std::vector<Window> windows;
    bool calibrated = false;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionStreamTest : public MeterSessionTest,
                          public ::testing::WithParamInterface<StreamCase> {};

// Each window's frames go onto the line at once and are polled in: the displays show the last
// frame at once, the status keeps its word until the status tick judges the window. The texts
// must be those of the window's last frame, or of its quiet.
TEST_P(SessionStreamTest, PollAndStatusTicksShowWhatTheLineBrought) {
    const std::unique_ptr<Pty> line = LinkedLine();
    Start();
    ASSERT_NE(Expected(kLow).voltageDisplay, Expected(kHigh).voltageDisplay);
    ASSERT_EQ(Expected(kLow).ranges, "C B");
    if (GetParam().calibrated) {
        CalibrationTable table;
        table.factor.fill(1000);
        table.factor[2] = 990;  // voltage range 'C'
        table.valid = true;
        session->UseCalibration(table);
        EXPECT_NE(Expected(kLow).voltageDisplay,
                  BuildReadingTexts(ComputeReading(kLow, CalibrationTable{}), '.').voltageDisplay);
    }
    ASSERT_EQ(log.Text(Id::kPortStatus), "Ready...");
    std::string ranges;
    for (std::size_t w = 0; w < GetParam().windows.size(); ++w) {
        SCOPED_TRACE(testing::Message() << "window " << w);
        const Window& window = GetParam().windows[w];
        std::vector<std::uint8_t> bytes;
        for (const Frame& frame : window) {
            const std::vector<std::uint8_t> wire = OnWire(frame);
            bytes.insert(bytes.end(), wire.begin(), wire.end());
        }
        line->Write(bytes);
        const std::string statusBefore = log.Text(Id::kMeterStatus);
        ASSERT_TRUE(PollFrames(window.size()));
        session->OnPollTick();
        if (!window.empty()) {
            EXPECT_EQ(log.Text(Id::kVoltageDisplay), Expected(window.back()).voltageDisplay);
            EXPECT_EQ(log.Text(Id::kMeterStatus), statusBefore) << "only the status tick tells";
            EXPECT_TRUE(session->FreshData());
        }
        session->OnStatusTick();

        if (window.empty()) {
            EXPECT_EQ(log.Text(Id::kCurrentRange), "Not available!");
            EXPECT_EQ(log.Text(Id::kMeterStatus), "OFF");
            EXPECT_EQ(log.Text(Id::kVoltageDisplay), "---");
            EXPECT_EQ(log.Text(Id::kCurrentDisplay), "---");
        } else {
            const Frame& last = window.back();
            const ReadingTexts texts = Expected(last);
            ranges = texts.ranges;
            EXPECT_EQ(log.Text(Id::kCurrentRange),
                      last == kHigh ? "Max. 2 A, peak 6 A!" : "Max. 600 mA!");
            EXPECT_EQ(log.Text(Id::kMeterStatus), GetParam().calibrated ? "ON cal" : "ON");
            EXPECT_EQ(log.Text(Id::kVoltageDisplay), texts.voltageDisplay);
            EXPECT_EQ(log.Text(Id::kCurrentDisplay), texts.currentDisplay);
            EXPECT_EQ(session->RecordLine(), texts.recordLine);
            EXPECT_EQ(session->HighCurrent(), last == kHigh);
        }
        // The range letters keep the last frame's, also through a quiet window.
        EXPECT_EQ(log.Text(Id::kRanges), ranges);
        EXPECT_FALSE(session->FreshData());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SessionStreamTest,
    ::testing::Values(StreamCase{"QuietMeter", {{}, {}}}, StreamCase{"OneFrame", {{kLow}}},
                      StreamCase{"HighInput", {{kHigh}}},
                      StreamCase{"TwoFramesTheSecondCounts", {{kHigh, kLow}, {kLow, kHigh}}},
                      StreamCase{"QuietAfterAFrameThenBack", {{kHigh, kLow}, {kHigh}, {}, {kLow}}},
                      StreamCase{"Calibrated", {{kLow}, {}}, true}),
    CaseName());

TEST_F(MeterSessionTest, APortThatIsNotReadyIsNeverRead) {
    Start();
    ASSERT_EQ(session->GetPortState(), PortState::kNotOpen);
    session->ProcessFrame(kLow);
    const std::string shown = log.Text(Id::kVoltageDisplay);
    const std::size_t frames = log.readings.size();
    for (int i = 0; i < 5; ++i) {
        session->OnPollTick();
    }
    EXPECT_EQ(log.Text(Id::kVoltageDisplay), shown);
    EXPECT_EQ(log.readings.size(), frames);
    EXPECT_EQ(log.Text(Id::kPortStatus), "Not ready!");
}

// The label and the reason are told when they change, not at every tick.
TEST_F(MeterSessionTest, ThePortIsReportedWhenItsStateOrReasonChanges) {
    port.SetRetryInterval(std::chrono::milliseconds(0));
    Start();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"text 1010 Not ready!", "port 0"}));
    EXPECT_NE(log.reason.find("trying again"), std::string::npos) << log.reason;
    log.calls.clear();
    session->OnPollTick();
    session->OnPollTick();
    EXPECT_TRUE(log.calls.empty());

    const std::unique_ptr<Pty> line = LinkedLine();
    ASSERT_TRUE(PollUntil([&] { return session->GetPortState() == PortState::kReady; }));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"text 1010 Ready...", "port 2"}));
    EXPECT_TRUE(log.reason.empty());
}

// A warning box keeps the timers going; until the open ends, the poll step must not read.
TEST_F(MeterSessionTest, WarningsGoToTheObserverWhileTheSessionLives) {
    const std::unique_ptr<Pty> line = LinkedLine();
    PortSetupSteps steps = PortSetupSteps::Defaults();
    steps.applyReadMode = [](CSerialLine&) { return false; };
    WarningRecorder portWarnings;
    CMeterPort refusing(&portWarnings, steps);
    {
        CMeterSession withWindow(refusing, log);
        log.onWarning = [&] {
            EXPECT_EQ(refusing.GetState(), PortState::kNotOpen);
            withWindow.OnPollTick();
        };
        withWindow.OpenPort(1);
        EXPECT_EQ(refusing.GetState(), PortState::kNotConfigured);
        EXPECT_EQ(log.Text(Id::kPortStatus), "Not ready!");
        line->Write(OnWire(kLow));
        for (int i = 0; i < 5; ++i) {
            withWindow.OnPollTick();
        }
        EXPECT_TRUE(log.readings.empty()) << "a port in state 1 was read";
    }
    EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), "warning Not able to set Timeouts"),
              log.calls.end());
    EXPECT_TRUE(portWarnings.texts.empty());
    refusing.OpenPort(1);
    EXPECT_EQ(portWarnings.texts, (std::vector<std::string>{"Not able to set Timeouts"}));
}

// Half a frame, the line is lost, and the meter comes back in the middle of another frame: the
// bytes of the two connections never make one frame.
TEST_F(MeterSessionTest, EachConnectionStartsAFreshFrame) {
    port.SetRetryInterval(std::chrono::milliseconds(0));
    auto first = LinkedLine();
    Start();
    const std::vector<std::uint8_t> wire = OnWire(kLow);
    first->Write(std::span(wire).first(200));
    ASSERT_TRUE(PollUntil([&] { return first->AllTaken(); }));
    first->CloseMaster();
    ASSERT_TRUE(PollUntil([&] { return session->GetPortState() != PortState::kReady; }));

    const std::unique_ptr<Pty> second = LinkedLine();
    ASSERT_TRUE(PollUntil([&] { return session->GetPortState() == PortState::kReady; }));
    // More than the half frame lacks, and no sync byte among them.
    const std::vector<std::uint8_t> rest(wire.begin() + 2, wire.end());
    second->Write(rest);
    second->Write(OnWire(kHigh));
    ASSERT_TRUE(PollFrames(1));
    ASSERT_TRUE(PollUntil([&] { return second->AllTaken(); }));
    ASSERT_EQ(log.readings.size(), 1u) << "a frame was made of bytes from two connections";
    EXPECT_TRUE(log.readings[0].highCurrent);
}

// The adapter is pulled while recording and comes back under a new device name behind the same
// link: the count goes on through the loss, and the lines go on once frames come again.
TEST_F(MeterSessionTest, ALostMeterComesBackAndTheRecordingGoesOn) {
    port.SetRetryInterval(std::chrono::milliseconds(0));
    auto first = LinkedLine();
    AppSettings settings;
    settings.period = 1;
    Start(settings);
    session->StartRecord();
    ASSERT_TRUE(session->Recording());

    first->CloseMaster();
    ASSERT_TRUE(PollUntil([&] { return log.Text(Id::kPortStatus) == "Not ready!"; }));
    session->OnStatusTick();
    EXPECT_EQ(log.Text(Id::kMeterStatus), "OFF");
    EXPECT_EQ(log.Text(Id::kRecordCount), "1");

    const std::unique_ptr<Pty> second = LinkedLine();
    first.reset();
    ASSERT_TRUE(PollUntil([&] { return log.Text(Id::kPortStatus) == "Ready..."; }));
    second->Write(OnWire(kLow));
    ASSERT_TRUE(PollFrames(1));
    session->OnStatusTick();
    EXPECT_EQ(log.Text(Id::kMeterStatus), "ON");
    EXPECT_TRUE(session->Recording());
    EXPECT_EQ(log.Text(Id::kRecordCount), "2");
    QFile record(profile.WorkFile("VArecord.txt"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(record.readAll().endsWith(QByteArray::fromStdString(Expected(kLow).recordLine)));
}

TEST_F(MeterSessionTest, EveryFrameGoesIntoTheHistoryAtTheClocksTime) {
    Start();
    const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1234567890123));
    session->SetClock([&] { return at; });
    session->ProcessFrame(kLow);
    session->SetClock([&] { return at + std::chrono::milliseconds(100); });
    session->ProcessFrame(kHigh);
    ASSERT_EQ(session->History().Size(), 2u);
    EXPECT_EQ(session->History().At(0).timeMs, 1234567890123);
    EXPECT_EQ(session->History().At(1).timeMs, 1234567890223);
    EXPECT_TRUE(session->History().At(1).reading.highCurrent);
}

}  // namespace
