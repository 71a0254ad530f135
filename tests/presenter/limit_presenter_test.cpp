// SPDX-License-Identifier: MIT
// The meter's limits beside the main window: the actions of a rising alarm, the alarm colour for
// as long as one stands, acknowledgement, limits that are refused whole, and the profile.
#include <algorithm>
#include <chrono>
#include <thread>
#include <variant>

#include "alarms/limit_text.h"
#include "energy/reading_channels.h"
#include "presenter/limit_presenter.h"
#include "presenter/limit_profile.h"
#include "presenter_fixture.h"

namespace {

LimitSetting Limit(const std::string& text) {
    return std::get<LimitSetting>(ParseLimit(text));
}

double VoltsOf(const Frame& frame) {
    return ChannelsOf(ComputeReading(frame, CalibrationTable{})).volts.value;
}

class LimitPresenterTest : public PresenterTest {
  protected:
    void SetUp() override {
        Start();
        limits = std::make_unique<CLimitPresenter>(
            *presenter, view, [this](const std::string& failure) { told.push_back(failure); });
        high = SampleFrame(false, 4);
        low = SampleFrame(false, 0);
        middle = (VoltsOf(high) + VoltsOf(low)) / 2;
        ASSERT_LT(VoltsOf(low), middle);
    }
    std::string Below(const std::string& options = "") const {
        return "voltage<" + std::to_string(middle) + options;
    }
    long Colours(const char* which) const {
        return std::count(view.calls.begin(), view.calls.end(), which);
    }

    std::unique_ptr<CLimitPresenter> limits;
    std::vector<std::string> told;
    Frame high{};
    Frame low{};
    double middle = 0;
};

TEST_F(LimitPresenterTest, ARisingAlarmStopsRecordingAndColoursTheReadingsUntilAcknowledged) {
    ASSERT_EQ(limits->SetLimits({Limit(Below(",delay=2,stop-recording"))}), "");
    presenter->StartRecord();
    ASSERT_TRUE(presenter->Recording());

    Send({high, low});
    EXPECT_TRUE(presenter->Recording()) << "one reading below is not yet the delay";
    EXPECT_EQ(Colours("alarm colour"), 0);
    Send({low});
    EXPECT_FALSE(presenter->Recording());
    EXPECT_EQ(Colours("alarm colour"), 1);

    // Back inside: cleared, but latched until the user has seen it.
    Send({high});
    EXPECT_FALSE(limits->Watch().Alarms()[0].Active());
    EXPECT_TRUE(limits->AlarmsStand());
    EXPECT_EQ(Colours("own colour"), 0);
    limits->AcknowledgeAlarms();
    EXPECT_FALSE(limits->AlarmsStand());
    EXPECT_EQ(Colours("own colour"), 1);
    // The texts themselves are the meter's as ever.
    EXPECT_EQ(view.Text(ControlId::kVoltageDisplay), Expected(high).voltageDisplay);
}

TEST_F(LimitPresenterTest, AnAcknowledgedAlarmThatStillStandsKeepsItsColour) {
    ASSERT_EQ(limits->SetLimits({Limit(Below(",start-recording"))}), "");
    Send({low});
    EXPECT_TRUE(presenter->Recording());
    limits->AcknowledgeAlarms();
    EXPECT_TRUE(limits->AlarmsStand());
    EXPECT_EQ(Colours("own colour"), 0);
    Send({high});
    EXPECT_FALSE(limits->AlarmsStand());
    EXPECT_EQ(Colours("own colour"), 1);
}

TEST_F(LimitPresenterTest, LimitsThatDoNotHoldTogetherChangeNothing) {
    const std::vector<LimitSetting> before = {Limit(Below())};
    ASSERT_EQ(limits->SetLimits(before), "");
    const std::string why = limits->SetLimits({Limit("voltage<4"), Limit("voltage>3")});
    EXPECT_NE(why, "");
    ASSERT_EQ(limits->Limits().size(), 1u);
    EXPECT_EQ(FormatLimit(limits->Limits()[0]), FormatLimit(before[0]));
    Send({low});
    EXPECT_TRUE(limits->AlarmsStand()) << "the limits before are still watched";
}

TEST_F(LimitPresenterTest, AFailingCommandIsToldAndTheReadingsGoOn) {
    ASSERT_EQ(limits->SetLimits({Limit(Below(",command=exit 3"))}), "");
    Send({low});
    // The command ends on its own time; each status tick asks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (told.empty() && std::chrono::steady_clock::now() < deadline) {
        presenter->OnTimer(kStatusTimerId);
        std::this_thread::yield();
    }
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].find("failed with status 3"), std::string::npos) << told[0];
    Send({high});
    EXPECT_EQ(view.Text(ControlId::kVoltageDisplay), Expected(high).voltageDisplay);
}

TEST(LimitProfile, LimitsComeBackAsTheyWereSavedAndABadEntryIsLeftOut) {
    MemoryProfile profile;
    const std::vector<LimitSetting> saved = {
        Limit("voltage<3,hysteresis=0.1,delay=3,stop-recording"),
        Limit("current>1.5,command=notify-send \"too much, really\""),
    };
    SaveLimits(profile, saved);
    LoadedLimits loaded = LoadLimits(profile);
    ASSERT_EQ(loaded.limits.size(), 2u);
    EXPECT_TRUE(loaded.refused.empty());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(FormatLimit(loaded.limits[i]), FormatLimit(saved[i]));
    }

    // Taken away: none left behind.
    SaveLimits(profile, {saved[1]});
    EXPECT_EQ(LoadLimits(profile).limits.size(), 1u);

    profile.WriteString("VoltageLow", "voltage<three");
    profile.WriteString("PowerHigh", "power<5");
    loaded = LoadLimits(profile);
    EXPECT_EQ(loaded.limits.size(), 1u);
    ASSERT_EQ(loaded.refused.size(), 2u);
    EXPECT_NE(loaded.refused[0].find("VoltageLow"), std::string::npos);
    EXPECT_NE(loaded.refused[1].find("another channel or side"), std::string::npos);
}

}  // namespace
