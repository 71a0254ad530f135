// SPDX-License-Identifier: MIT
#include <QFile>
#include <algorithm>
#include <ctime>

#include "session_fixture.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;

// Runs a session without a window through recording: the helpers start it with a chosen period and
// read back the record file from the test profile's work folder. Frames enter through
// ProcessFrame, and calls to OnStatusTick stand in for the timer, so no test has to wait for real
// time. Results are checked in the file, in the session's own count and in the log of what a
// front-end was told. The session is null until Start or StartWithPeriod has run, so each test
// calls one of them first.
class SessionRecordingTest : public MeterSessionTest {
  protected:
    void StartWithPeriod(int period) {
        AppSettings settings;
        settings.period = period;
        Start(settings);
    }
    // A file that cannot be opened reads as empty text, the same as an empty file, so a test that
    // needs the file to exist has to check its header too.
    std::string FileText() const {
        QFile f(profile.WorkFile("VArecord.txt"));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return f.readAll().toStdString();
    }
    // The file without its header (which ends at the first empty line).
    std::string Lines() const {
        const std::string text = FileText();
        // The header ends with two newlines, so "Period: 1 sec\n\nabc" gives "abc". Without that
        // blank line the result is empty, which also covers a missing file.
        const std::size_t end = text.find("\n\n");
        return end == std::string::npos ? std::string() : text.substr(end + 2);
    }
};

// The expected due ticks are listed, not computed, so the test does not repeat the session's own
// arithmetic. With period 3 they are 1, 4 and 7: the first tick after the start is due, then every
// third.
struct TickCase {
    const char* name;
    int period;
    bool withData;
    std::vector<int> dueTicks;  // of status ticks 1..7 after Start
};

void PrintTo(const TickCase& c, std::ostream* out) {
    *out << "period " << c.period << (c.withData ? " with data" : " without data");
}

class SessionTickTest : public SessionRecordingTest,
                        public ::testing::WithParamInterface<TickCase> {};

// Due ticks count up in 1012 whether or not a frame came; only those with one write a line, the
// line of the window's last frame.
TEST_P(SessionTickTest, DueTicksCountAndWriteTheLatestLine) {
    StartWithPeriod(GetParam().period);
    session->StartRecord();
    ASSERT_TRUE(session->Recording());

    std::string expected;
    int due = 0;
    for (int tick = 1; tick <= 7; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        if (GetParam().withData) {
            // Two frames per tick window: the line of the later one counts.
            session->ProcessFrame(SampleFrame(false, tick));
            session->ProcessFrame(SampleFrame(tick % 2 == 0, tick + 1));
        }
        // Taken before the tick, so the expected line does not depend on what the tick does to the
        // session.
        const std::string line = session->RecordLine();
        session->OnStatusTick();
        const auto& d = GetParam().dueTicks;
        // With period 3, tick 4 raises `due` to 2 and adds a line, while ticks 5 and 6 leave both
        // expectations alone and so prove that nothing extra is written.
        if (std::find(d.begin(), d.end(), tick) != d.end()) {
            ++due;
            expected += GetParam().withData ? line : std::string();
        }
        // The file is read through a second handle while the recording still runs, so a line has
        // to reach the file within its own tick and not just at the stop.
        EXPECT_EQ(Lines(), expected);
        EXPECT_EQ(session->RecordCount(), due);
        EXPECT_EQ(log.Text(Id::kRecordCount), due == 0 ? "" : std::to_string(due));
    }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(FileText().rfind("Start: ", 0), 0u);
}

// A period below 1 makes every tick due.
INSTANTIATE_TEST_SUITE_P(Periods, SessionTickTest,
                         ::testing::Values(TickCase{"Period1", 1, true, {1, 2, 3, 4, 5, 6, 7}},
                                           TickCase{"Period3", 3, true, {1, 4, 7}},
                                           TickCase{
                                               "PeriodMinus1", -1, true, {1, 2, 3, 4, 5, 6, 7}},
                                           TickCase{"Period2WithoutData", 2, false, {1, 3, 5, 7}}),
                         CaseName());

TEST_F(SessionRecordingTest, TheHeaderCarriesTheLocalStartTimeAndPeriod) {
    StartWithPeriod(7);
    // The real clock is read on both sides of the start, so the header's time can be held between
    // two bounds without knowing it exactly.
    const std::time_t before = std::time(nullptr);
    session->StartRecord();
    const std::time_t after = std::time(nullptr);
    const std::string text = FileText();
    std::tm shown{};
    // The sample date lends only its length: zero-padded fields give the same size at any moment.
    // This also shows that no line follows the header yet.
    ASSERT_EQ(text.size(), std::string("Start: 2008.09.17 - 19:58:58\nPeriod: 7 sec\n\n").size())
        << text;
    // A blank in a strptime format matches any run of white space, even none, so the length check
    // above is what pins the exact layout.
    ASSERT_NE(strptime(text.c_str(), "Start: %Y.%m.%d - %H:%M:%S\nPeriod: 7 sec\n\n", &shown),
              nullptr)
        << text;
    // -1 lets mktime work out daylight saving for that date. The 0 from the initialiser would
    // claim standard time and could be an hour off in summer.
    shown.tm_isdst = -1;
    const std::time_t at = std::mktime(&shown);
    EXPECT_GE(at, before);
    EXPECT_LE(at, after);
}

TEST_F(SessionRecordingTest, TheHeaderCarriesTheClocksLocalTimeAndThePeriod) {
    // In a POSIX zone string the plus sign means west, so local time is five hours behind UTC.
    // 19:58:58 on the 17th is 00:58:58 on the 18th in UTC, and a header written in UTC would show
    // the wrong day.
    setenv("TZ", "UTC+05", 1);
    tzset();
    StartWithPeriod(10);
    std::tm start{};
    start.tm_year = 2008 - 1900;
    start.tm_mon = 8;
    start.tm_mday = 17;
    start.tm_hour = 19;
    start.tm_min = 58;
    start.tm_sec = 58;
    start.tm_isdst = -1;
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&start));
    // The clock refers to the local `at`, so the session must not ask for the time once this test
    // body has ended.
    session->SetClock([&] { return at; });
    session->StartRecord();
    EXPECT_EQ(FileText(), "Start: 2008.09.17 - 19:58:58\nPeriod: 10 sec\n\n");
    // The zone belongs to the whole process and would leak into later tests. The check above is an
    // EXPECT, so this clean-up runs even when it fails.
    unsetenv("TZ");
    tzset();
}

TEST_F(SessionRecordingTest, StartAgainTruncatesAndWritesANewHeader) {
    StartWithPeriod(1);
    session->StartRecord();
    session->ProcessFrame(SampleFrame());
    // One frame and two due ticks: the second tick finds no fresh frame, so the count reaches 2
    // with a single line in the file.
    session->OnStatusTick();
    session->OnStatusTick();
    // There has to be a line to lose, or the empty result after the second start would prove
    // nothing about truncation.
    ASSERT_NE(Lines(), "");
    session->StopRecord();
    EXPECT_EQ(log.Text(Id::kRecordCount), "2");  // kept after Stop

    session->StartRecord();
    EXPECT_EQ(Lines(), "");
    EXPECT_EQ(FileText().rfind("Start: ", 0), 0u);
    EXPECT_EQ(log.Text(Id::kRecordCount), "2");  // until the first due tick
    session->OnStatusTick();
    EXPECT_EQ(log.Text(Id::kRecordCount), "1");
    EXPECT_EQ(Lines(), "");  // no fresh frame in that window
    session->ProcessFrame(SampleFrame(true));
    session->OnStatusTick();
    EXPECT_EQ(Lines(), session->RecordLine());
}

// The order of the steps is the one the buttons are redrawn in.
TEST_F(SessionRecordingTest, StartAndStopSetTheButtonsInOrder) {
    Start();
    // Drops the calls made during start-up, so that the exact comparison covers StartRecord alone.
    log.calls.clear();
    session->StartRecord();
    // A start that succeeds also reports a record failure, with an empty reason. Button 1002 is
    // enabled and made the default before 1001 is disabled.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"record failure ", "enable 1002 1",
                                                   "default 1002", "redraw 1002", "enable 1001 0",
                                                   "redraw 1001", "enable 1000 0"}));
    log.calls.clear();
    session->StopRecord();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"enable 1001 1", "default 1001", "enable 1002 0",
                                                   "enable 1000 1"}));
    EXPECT_FALSE(session->Recording());
}

TEST_F(SessionRecordingTest, AFileThatCannotBeCreatedChangesNothing) {
    AppSettings settings;
    settings.fileName = profile.WorkFile("no/such/folder/r.txt").toStdString();
    Start(settings);
    log.calls.clear();
    session->StartRecord();
    EXPECT_FALSE(session->Recording());
    // Only the reason, for the front-end to show without a box.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"record failure Could not create " + settings.fileName +
                                        ": No such file or directory."}));
    // A frame and a tick after the refused start must not count: the first tick of a running
    // recording would be due.
    session->ProcessFrame(SampleFrame());
    log.calls.clear();
    session->OnStatusTick();
    EXPECT_EQ(log.Text(Id::kRecordCount), "");
}

TEST_F(SessionRecordingTest, ClosingTheFileKeepsEveryLineWritten) {
    StartWithPeriod(1);
    session->StartRecord();
    std::string expected;
    for (int tick = 0; tick < 3; ++tick) {
        session->ProcessFrame(SampleFrame(false, tick));
        expected += session->RecordLine();
        session->OnStatusTick();
    }
    // Closes the file without StopRecord, so the lines have to survive this path as well.
    session->CloseRecordFile();
    EXPECT_EQ(Lines(), expected);
    CRecordFile other;
    EXPECT_TRUE(other.Create(profile.WorkFile("VArecord.txt").toStdString()))
        << "the file is still held";
}

}  // namespace
