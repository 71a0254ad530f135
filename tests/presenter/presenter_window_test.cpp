// SPDX-License-Identifier: MIT
// Start-up, Options, About and shutdown as the presenter asks the window for them.
#include <algorithm>
#include <optional>

#include "recording/record_file.h"

#include "presenter_fixture.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;

// Everything the window is asked up to the first control text, and the rest of start-up.
TEST_F(PresenterTest, StartUpRunsItsStepsInOrder) {
    AppSettings settings;
    settings.port = 1;
    Start(settings);
    EXPECT_TRUE(initResult);
    EXPECT_TRUE(presenter->TimersRunning());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"about entry &About TolvexUSB...", "icons",
                                                    "text 1010 Ready...", "tooltip 1010 ",
                                                    "timer 1 100", "timer 2 1200", "font"}));
}

struct TimerFailure {
    const char* name;
    int failing;
    std::vector<std::string> after;  // what follows opening the port
};

class TimerErrorTest : public PresenterTest, public ::testing::WithParamInterface<TimerFailure> {};

// The rest of start-up is skipped; a timer that was made keeps running.
TEST_P(TimerErrorTest, ATimerThatCannotBeMadeEndsStartUpWithTheBox) {
    view.failingTimer = GetParam().failing;
    Start();
    EXPECT_FALSE(initResult);
    const auto port = std::find(view.calls.begin(), view.calls.end(), "tooltip 1010 ");
    ASSERT_NE(port, view.calls.end());
    EXPECT_EQ(std::vector<std::string>(port + 1, view.calls.end()), GetParam().after);
    EXPECT_FALSE(presenter->TimersRunning());
    EXPECT_FALSE(Session().Calibration().valid);

    view.calls.clear();
    presenter->DestroyWindow();
    // Only what was made is undone; no font was created.
    EXPECT_EQ(view.calls, GetParam().failing == kPollTimerId
                              ? std::vector<std::string>{}
                              : std::vector<std::string>{"stop timer 1"});
}

INSTANTIATE_TEST_SUITE_P(Timers, TimerErrorTest,
                         ::testing::Values(TimerFailure{"PollTimer",
                                                        kPollTimerId,
                                                        {"timer 1 100",
                                                         "box owned TolvexUSB Timer error!"}},
                                           TimerFailure{"StatusTimer",
                                                        kStatusTimerId,
                                                        {"timer 1 100", "timer 2 1200",
                                                         "box owned TolvexUSB Timer error!"}}),
                         CaseName());

TEST_F(PresenterTest, StartUpLoadsTheCalibrationFromTheWorkingFolder) {
    {
        std::ofstream cal(work.File("TolvexUSB.cal"), std::ios::binary);
        for (int i = 0; i < 12; ++i) {
            cal << (i == 0 ? "" : " ") << "1000";
        }
    }
    Start();
    Send({SampleFrame()});
    presenter->OnTimer(kStatusTimerId);
    EXPECT_TRUE(Session().Calibration().valid);
    EXPECT_EQ(view.Text(Id::kMeterStatus), "ON cal");
}

TEST_F(PresenterTest, ShutdownStopsBothTimersThenTheFontThenClosesTheFile) {
    Start();
    presenter->StartRecord();
    view.calls.clear();
    presenter->DestroyWindow();
    presenter->DestroyWindow();
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"stop timer 1", "stop timer 2", "destroy font"}));
    EXPECT_FALSE(presenter->TimersRunning());
    // The file is closed: another writer may have it.
    CRecordFile other;
    EXPECT_TRUE(other.Create(work.File("VArecord.txt")));
}

// Plain values, so that the table is made without a constructor.
struct Fields {
    const char* fileName;
    int period;
    int port;
    int separator;  // the separator character, or the dialog's index
};

struct OptionsCase {
    const char* name;
    Fields stored;
    Fields shown;  // what the dialog is opened with
    bool ok;       // false: cancelled
    Fields chosen;
    Fields applied;
    bool reopens;
};

AppSettings SettingsOf(const Fields& f) {
    AppSettings s;
    s.fileName = f.fileName;
    s.period = f.period;
    s.port = f.port;
    s.separator = static_cast<char>(f.separator);
    return s;
}

OptionsValues ValuesOf(const Fields& f) {
    return {f.fileName, f.period, f.port, f.separator};
}

void PrintTo(const OptionsCase& c, std::ostream* out) {
    *out << c.name;
}

class OptionsApplyTest : public PresenterTest, public ::testing::WithParamInterface<OptionsCase> {};

// Separator to index and back, all four saved on OK, the port reopened only when its number
// changed; Cancel changes nothing, not even the profile.
TEST_P(OptionsApplyTest, OkAppliesSavesAndReopensOnlyAChangedPort) {
    const OptionsCase& c = GetParam();
    line.Plug(3);
    Start(SettingsOf(c.stored), false);
    if (c.ok) {
        view.options = ValuesOf(c.chosen);
    }
    view.calls.clear();
    presenter->OnButton(Id::kOptions);

    const OptionsValues shown = ValuesOf(c.shown);
    EXPECT_EQ(view.shownOptions.fileName, shown.fileName);
    EXPECT_EQ(view.shownOptions.period, shown.period);
    EXPECT_EQ(view.shownOptions.port, shown.port);
    EXPECT_EQ(view.shownOptions.separatorIndex, shown.separatorIndex);
    const AppSettings applied = SettingsOf(c.applied);
    const AppSettings& now = presenter->Settings();
    EXPECT_EQ(now.fileName, applied.fileName);
    EXPECT_EQ(now.period, applied.period);
    EXPECT_EQ(now.port, applied.port);
    EXPECT_EQ(now.separator, applied.separator);
    EXPECT_EQ(Session().Separator(), applied.separator);
    EXPECT_EQ(profile.saves, c.ok ? 1 : 0);
    if (c.ok) {
        const AppSettings saved = profile.Stored();
        EXPECT_EQ(saved.fileName, applied.fileName);
        EXPECT_EQ(saved.period, applied.period);
        EXPECT_EQ(saved.port, applied.port);
        EXPECT_EQ(saved.separator, applied.separator);
    }
    const bool reopened =
        std::find(view.calls.begin(), view.calls.end(), "text 1010 Ready...") != view.calls.end();
    EXPECT_EQ(reopened, c.reopens);
    EXPECT_EQ(Session().GetPortState() == PortState::kReady, c.reopens);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionsApplyTest,
                         ::testing::Values(OptionsCase{"OnlyThePeriod",
                                                       {"a.txt", 10, 1, '.'},
                                                       {"a.txt", 10, 1, 0},
                                                       true,
                                                       {"a.txt", 5, 1, 0},
                                                       {"a.txt", 5, 1, '.'},
                                                       false},
                                           OptionsCase{"AnotherPort",
                                                       {"a.txt", 10, 1, '.'},
                                                       {"a.txt", 10, 1, 0},
                                                       true,
                                                       {"a.txt", 10, 3, 0},
                                                       {"a.txt", 10, 3, '.'},
                                                       true},
                                           OptionsCase{"AStoredSemicolonShowsAsCommaAndBecomesOne",
                                                       {"a.txt", 10, 1, ';'},
                                                       {"a.txt", 10, 1, 1},
                                                       true,
                                                       {"a.txt", 10, 1, 1},
                                                       {"a.txt", 10, 1, ','},
                                                       false},
                                           OptionsCase{"NoSeparatorChosenIsComma",
                                                       {"a.txt", 10, 1, '.'},
                                                       {"a.txt", 10, 1, 0},
                                                       true,
                                                       {"", 10, 1, -1},
                                                       {"", 10, 1, ','},
                                                       false},
                                           OptionsCase{"Cancelled",
                                                       {"a.txt", 10, 1, ','},
                                                       {"a.txt", 10, 1, 1},
                                                       false,
                                                       {"b.txt", 5, 3, 0},
                                                       {"a.txt", 10, 1, ','},
                                                       false}),
                         CaseName());

TEST_F(PresenterTest, AboutShowsTheOptionsDialogOnItsConstructionValuesAndAppliesNothing) {
    Start();
    view.options = OptionsValues{"x.txt", 7, 3, 1};
    view.calls.clear();
    EXPECT_FALSE(presenter->OnSysCommand(0xF020));  // minimise: the window's own
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(presenter->OnSysCommand(0x0010 | 0x000F));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"options  0 0 -1"}));
    EXPECT_EQ(presenter->Settings().port, 1);
    EXPECT_EQ(profile.saves, 0);
}

TEST_F(PresenterTest, OtherButtonsAndTimersAreNotThePresenters) {
    Start();
    view.calls.clear();
    EXPECT_FALSE(presenter->OnButton(Id::kExit));
    presenter->OnTimer(3);
    EXPECT_TRUE(view.calls.empty());
}

}  // namespace
