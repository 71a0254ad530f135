// SPDX-License-Identifier: MIT
// Start record, Stop record and the status ticks that write the record file.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "presenter_fixture.h"
#include "recording/record_file.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;

class PresenterRecordingTest : public PresenterTest {
  protected:
    void StartWithPeriod(int period) {
        AppSettings settings;
        settings.period = period;
        Start(settings);
    }
};

void SetTimeZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone == nullptr ? "" : zone);
    _tzset();
#else
    if (zone == nullptr) {
        unsetenv("TZ");
    } else {
        setenv("TZ", zone, 1);
    }
    tzset();
#endif
}

struct TickCase {
    const char* name;
    int period;
    bool withData;
    std::vector<int> dueTicks;  // of status ticks 1..7 after Start
};

void PrintTo(const TickCase& c, std::ostream* out) {
    *out << "period " << c.period << (c.withData ? " with data" : " without data");
}

class PresenterTickTest : public PresenterRecordingTest,
                          public ::testing::WithParamInterface<TickCase> {};

// Due ticks count up in 1012 whether or not a frame came; only those with one write a line, the
// line of the window's last frame.
TEST_P(PresenterTickTest, DueTicksCountAndWriteTheLatestLine) {
    StartWithPeriod(GetParam().period);
    presenter->StartRecord();
    ASSERT_TRUE(presenter->Recording());

    std::string expected;
    int due = 0;
    for (int tick = 1; tick <= 7; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        if (GetParam().withData) {
            // Two frames per tick window: the line of the later one counts.
            Send({SampleFrame(false, tick), SampleFrame(tick % 2 == 0, tick + 1)});
        }
        const std::string line = Session().RecordLine();
        presenter->OnTimer(kStatusTimerId);
        const auto& d = GetParam().dueTicks;
        if (std::find(d.begin(), d.end(), tick) != d.end()) {
            ++due;
            expected += GetParam().withData ? line : std::string();
        }
        if (kReadableWhileRecording) {
            EXPECT_EQ(Lines(), expected);
        }
        EXPECT_EQ(presenter->RecordCount(), due);
        EXPECT_EQ(view.Text(Id::kRecordCount), due == 0 ? "" : std::to_string(due));
    }
    presenter->StopRecord();
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(FileText().rfind("Start: ", 0), 0u);
}

// A period below 1 makes every tick due.
INSTANTIATE_TEST_SUITE_P(Periods, PresenterTickTest,
                         ::testing::Values(TickCase{"Period1", 1, true, {1, 2, 3, 4, 5, 6, 7}},
                                           TickCase{"Period3", 3, true, {1, 4, 7}},
                                           TickCase{
                                               "PeriodMinus1", -1, true, {1, 2, 3, 4, 5, 6, 7}},
                                           TickCase{"Period2WithoutData", 2, false, {1, 3, 5, 7}}),
                         CaseName());

TEST_F(PresenterRecordingTest, TheHeaderCarriesTheLocalStartTimeAndPeriod) {
    StartWithPeriod(7);
    Session().SetClock(SystemClock());
    // The clock the program reads, not time(), which glibc takes from a coarser clock that can
    // still be in the last second when the program's is in the next.
    const std::time_t before =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    presenter->StartRecord();
    const std::time_t after =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    presenter->StopRecord();
    const std::string text = FileText();
    ASSERT_EQ(text.size(), std::string("Start: 2008.09.17 - 19:58:58\nPeriod: 7 sec\n\n").size())
        << text;
    std::tm shown{};
    std::istringstream in(text);
    in >> std::get_time(&shown, "Start: %Y.%m.%d - %H:%M:%S");
    ASSERT_FALSE(in.fail()) << text;
    EXPECT_EQ(text.substr(text.find('\n')), "\nPeriod: 7 sec\n\n");
    shown.tm_isdst = -1;
    const std::time_t at = std::mktime(&shown);
    EXPECT_GE(at, before);
    EXPECT_LE(at, after);
}

TEST_F(PresenterRecordingTest, TheHeaderCarriesTheClocksLocalTimeAndThePeriod) {
    SetTimeZone("UTC+05");
    StartWithPeriod(10);
    std::tm start{};
    start.tm_year = 2008 - 1900;
    start.tm_mon = 8;
    start.tm_mday = 17;
    start.tm_hour = 19;
    start.tm_min = 58;
    start.tm_sec = 58;
    start.tm_isdst = -1;
    clock.SetWall(std::chrono::system_clock::from_time_t(std::mktime(&start)));
    presenter->StartRecord();
    presenter->StopRecord();
    EXPECT_EQ(FileText(), "Start: 2008.09.17 - 19:58:58\nPeriod: 10 sec\n\n");
    SetTimeZone(nullptr);
}

TEST_F(PresenterRecordingTest, StartAgainTruncatesAndWritesANewHeader) {
    StartWithPeriod(1);
    presenter->StartRecord();
    Send({SampleFrame()});
    presenter->OnTimer(kStatusTimerId);
    presenter->OnTimer(kStatusTimerId);
    presenter->StopRecord();
    ASSERT_NE(Lines(), "");
    EXPECT_EQ(view.Text(Id::kRecordCount), "2");  // kept after Stop

    presenter->StartRecord();
    if (kReadableWhileRecording) {
        EXPECT_EQ(Lines(), "");
        EXPECT_EQ(FileText().rfind("Start: ", 0), 0u);
    }
    EXPECT_EQ(view.Text(Id::kRecordCount), "2");  // until the first due tick
    presenter->OnTimer(kStatusTimerId);
    EXPECT_EQ(view.Text(Id::kRecordCount), "1");
    if (kReadableWhileRecording) {
        EXPECT_EQ(Lines(), "");  // no fresh frame in that window
    }
    Send({SampleFrame(true)});
    presenter->OnTimer(kStatusTimerId);
    presenter->StopRecord();
    EXPECT_EQ(FileText().rfind("Start: ", 0), 0u);
    EXPECT_EQ(Lines(), Session().RecordLine());
}

// The order of the steps is the one the buttons are redrawn in.
TEST_F(PresenterRecordingTest, StartAndStopSetTheButtonsInOrder) {
    Start();
    view.calls.clear();
    ASSERT_TRUE(presenter->OnButton(Id::kStartRecord));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"tooltip 1001 ", "enable 1002 1",
                                                    "default 1002", "redraw 1002", "enable 1001 0",
                                                    "redraw 1001", "enable 1000 0"}));
    view.calls.clear();
    ASSERT_TRUE(presenter->OnButton(Id::kStopRecord));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"enable 1001 1", "default 1001",
                                                    "enable 1002 0", "enable 1000 1"}));
    EXPECT_FALSE(presenter->Recording());
}

TEST_F(PresenterRecordingTest, AFileThatCannotBeCreatedChangesNothing) {
    AppSettings settings;
    settings.fileName = work.File("no/such/folder/r.txt");
    Start(settings);
    view.calls.clear();
    presenter->StartRecord();
    EXPECT_FALSE(presenter->Recording());
    // Only the reason, for the window to show without a box.
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0].rfind("tooltip 1001 Could not create " + settings.fileName + ": ", 0),
              0u)
        << view.calls[0];
#ifndef _WIN32
    EXPECT_EQ(view.calls[0], "tooltip 1001 Could not create " + settings.fileName +
                                 ": No such file or directory.");
#endif
    Send({SampleFrame()});
    view.calls.clear();
    presenter->OnTimer(kStatusTimerId);
    EXPECT_EQ(view.Text(Id::kRecordCount), "");
}

TEST_F(PresenterRecordingTest, ClosingTheFileKeepsEveryLineWritten) {
    StartWithPeriod(1);
    presenter->StartRecord();
    std::string expected;
    for (int tick = 0; tick < 3; ++tick) {
        Send({SampleFrame(false, tick)});
        expected += Session().RecordLine();
        presenter->OnTimer(kStatusTimerId);
    }
    presenter->DestroyWindow();
    EXPECT_EQ(Lines(), expected);
    CRecordFile other;
    EXPECT_TRUE(other.Create(work.File("VArecord.txt"))) << "the file is still held";
}

}  // namespace
