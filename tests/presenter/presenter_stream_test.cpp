// SPDX-License-Identifier: MIT
// The poll and status ticks as the window shows them, from tables of what the meter sends.
#include <algorithm>

#include "presenter_fixture.h"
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

class PresenterStreamTest : public PresenterTest,
                            public ::testing::WithParamInterface<StreamCase> {};

// Each window's frames go onto the line at once and are polled in: the displays show the last
// frame at once, the status keeps its word until the status tick judges the window. The texts
// must be those of the window's last frame, or of its quiet.
TEST_P(PresenterStreamTest, PollAndStatusTicksShowWhatTheLineBrought) {
    Start();
    ASSERT_NE(Expected(kLow).voltageDisplay, Expected(kHigh).voltageDisplay);
    ASSERT_EQ(Expected(kLow).ranges, "C B");
    if (GetParam().calibrated) {
        CalibrationTable table;
        table.factor.fill(1000);
        table.factor[2] = 990;  // voltage range 'C'
        table.valid = true;
        Session().UseCalibration(table);
        EXPECT_NE(Expected(kLow).voltageDisplay,
                  BuildReadingTexts(ComputeReading(kLow, CalibrationTable{}), '.').voltageDisplay);
    }
    ASSERT_EQ(view.Text(Id::kPortStatus), "Ready...");
    std::string ranges;
    for (std::size_t w = 0; w < GetParam().windows.size(); ++w) {
        SCOPED_TRACE(testing::Message() << "window " << w);
        const Window& window = GetParam().windows[w];
        const std::string statusBefore = view.Text(Id::kMeterStatus);
        Send(window);
        presenter->OnTimer(kPollTimerId);
        if (!window.empty()) {
            EXPECT_EQ(view.Text(Id::kVoltageDisplay), Expected(window.back()).voltageDisplay);
            EXPECT_EQ(view.Text(Id::kMeterStatus), statusBefore) << "only the status tick tells";
            EXPECT_TRUE(Session().FreshData());
        }
        presenter->OnTimer(kStatusTimerId);

        if (window.empty()) {
            EXPECT_EQ(view.Text(Id::kCurrentRange), "Not available!");
            EXPECT_EQ(view.Text(Id::kMeterStatus), "OFF");
            EXPECT_EQ(view.Text(Id::kVoltageDisplay), "---");
            EXPECT_EQ(view.Text(Id::kCurrentDisplay), "---");
        } else {
            const Frame& last = window.back();
            const ReadingTexts texts = Expected(last);
            ranges = texts.ranges;
            EXPECT_EQ(view.Text(Id::kCurrentRange),
                      last == kHigh ? "Max. 2 A, peak 6 A!" : "Max. 600 mA!");
            EXPECT_EQ(view.Text(Id::kMeterStatus), GetParam().calibrated ? "ON cal" : "ON");
            EXPECT_EQ(view.Text(Id::kVoltageDisplay), texts.voltageDisplay);
            EXPECT_EQ(view.Text(Id::kCurrentDisplay), texts.currentDisplay);
            EXPECT_EQ(Session().RecordLine(), texts.recordLine);
            EXPECT_EQ(Session().HighCurrent(), last == kHigh);
        }
        // The range letters keep the last frame's, also through a quiet window.
        EXPECT_EQ(view.Text(Id::kRanges), ranges);
        EXPECT_FALSE(Session().FreshData());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, PresenterStreamTest,
    ::testing::Values(StreamCase{"QuietMeter", {{}, {}}}, StreamCase{"OneFrame", {{kLow}}},
                      StreamCase{"HighInput", {{kHigh}}},
                      StreamCase{"TwoFramesTheSecondCounts", {{kHigh, kLow}, {kLow, kHigh}}},
                      StreamCase{"QuietAfterAFrameThenBack", {{kHigh, kLow}, {kHigh}, {}, {kLow}}},
                      StreamCase{"ThreeFramesInOneRead", {{kLow, kHigh, kLow}}},
                      StreamCase{"Calibrated", {{kLow}, {}}, true}),
    CaseName());

// A byte source hands over at most 950 bytes a read: three frames (1182 bytes) take two polls,
// and the first poll shows only the two that completed in it.
TEST_F(PresenterTest, APollShowsOnlyTheFramesItsReadCompleted) {
    Start();
    for (const Frame& frame : {kLow, kHigh, kLow}) {
        line.Write(OnWire(frame));
    }
    view.calls.clear();
    presenter->OnTimer(kPollTimerId);
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(),
                         "text 1003 " + Expected(kHigh).voltageDisplay),
              1);
    EXPECT_EQ(view.Text(Id::kVoltageDisplay), Expected(kHigh).voltageDisplay);
    presenter->OnTimer(kPollTimerId);
    EXPECT_EQ(view.Text(Id::kVoltageDisplay), Expected(kLow).voltageDisplay);
    EXPECT_EQ(line.Pending(), 0u);
}

// The displays' texts are single-byte: a separator byte from the profile reaches the window as
// the character of that number, in UTF-8.
TEST_F(PresenterTest, ASingleByteSeparatorReachesTheWindowAsUtf8) {
    AppSettings settings;
    settings.separator = static_cast<char>(0xB7);
    Start(settings);
    Send({kLow});
    const std::string shown = view.Text(Id::kVoltageDisplay);
    std::string expected = Expected(kLow).voltageDisplay;
    expected.replace(expected.find('\xB7'), 1, "\xC2\xB7");
    EXPECT_EQ(shown, expected);
}

TEST_F(PresenterTest, APortThatIsNotReadyIsNeverRead) {
    Start(AppSettings{}, false);
    ASSERT_EQ(Session().GetPortState(), PortState::kNotOpen);
    Session().ProcessFrame(kLow);
    const std::string shown = view.Text(Id::kVoltageDisplay);
    line.Write(OnWire(kHigh));
    for (int i = 0; i < 5; ++i) {
        presenter->OnTimer(kPollTimerId);
    }
    EXPECT_EQ(view.Text(Id::kVoltageDisplay), shown);
    EXPECT_EQ(line.Pending(), OnWire(kHigh).size());
    EXPECT_EQ(view.Text(Id::kPortStatus), "Not ready!");
}

// The label and the reason are told when they change, not at every tick.
TEST_F(PresenterTest, ThePortIsReportedWhenItsStateOrReasonChanges) {
    Start(AppSettings{}, false);
    const auto first = std::find_if(view.calls.begin(), view.calls.end(), [](const std::string& c) {
        return c.find(" 1010 ") != c.npos;
    });
    ASSERT_NE(first, view.calls.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 2),
              (std::vector<std::string>{"text 1010 Not ready!",
                                        "tooltip 1010 " + view.tooltips[Id::kPortStatus]}));
    EXPECT_NE(view.tooltips[Id::kPortStatus].find("trying again"), std::string::npos);
    view.calls.clear();
    presenter->OnTimer(kPollTimerId);
    presenter->OnTimer(kPollTimerId);
    EXPECT_TRUE(view.calls.empty());

    line.Plug(1);
    presenter->OnTimer(kPollTimerId);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"text 1010 Ready...", "tooltip 1010 "}));
}

// A warning box keeps the timers going; until the open ends, the poll step must not read.
TEST_F(PresenterTest, ThePortsWarningsAreBoxesWithoutOwnerWhileThePresenterLives) {
    line.RefuseReadMode(true);
    view.onBox = [&] {
        EXPECT_EQ(line.GetState(), PortState::kNotOpen);
        presenter->OnTimer(kPollTimerId);
    };
    Start();
    EXPECT_EQ(line.GetState(), PortState::kNotConfigured);
    EXPECT_EQ(view.Text(Id::kPortStatus), "Not ready!");
    EXPECT_NE(
        std::find(view.calls.begin(), view.calls.end(), "box Warning! Not able to set Timeouts"),
        view.calls.end());
    line.Write(OnWire(kLow));
    const std::size_t pending = line.Pending();
    for (int i = 0; i < 5; ++i) {
        presenter->OnTimer(kPollTimerId);
    }
    EXPECT_EQ(line.Pending(), pending) << "a port in state 1 was read";
    view.onBox = nullptr;
    presenter.reset();
    EXPECT_EQ(line.Warnings(), nullptr) << "the port's own warnings are given back";
}

// The adapter is pulled while recording and comes back: the count goes on through the loss, and
// the lines go on once frames come again.
TEST_F(PresenterTest, ALostMeterComesBackAndTheRecordingGoesOn) {
    AppSettings settings;
    settings.period = 1;
    Start(settings);
    presenter->StartRecord();
    ASSERT_TRUE(presenter->Recording());

    line.Unplug();
    presenter->OnTimer(kPollTimerId);
    ASSERT_EQ(view.Text(Id::kPortStatus), "Not ready!");
    presenter->OnTimer(kStatusTimerId);
    EXPECT_EQ(view.Text(Id::kMeterStatus), "OFF");
    EXPECT_EQ(view.Text(Id::kRecordCount), "1");

    line.Plug(1);
    presenter->OnTimer(kPollTimerId);
    ASSERT_EQ(view.Text(Id::kPortStatus), "Ready...");
    Send({kLow});
    presenter->OnTimer(kStatusTimerId);
    EXPECT_EQ(view.Text(Id::kMeterStatus), "ON");
    EXPECT_TRUE(presenter->Recording());
    EXPECT_EQ(view.Text(Id::kRecordCount), "2");
    presenter->StopRecord();
    const std::string text = FileText();
    const std::string recordLine = Expected(kLow).recordLine;
    ASSERT_GE(text.size(), recordLine.size());
    EXPECT_EQ(text.substr(text.size() - recordLine.size()), recordLine);
}

}  // namespace
