// SPDX-License-Identifier: MIT
// The window's meter on a real broker of the test's own: its alarms on their topic, its energy in
// the state messages, and the readings the broker missed while it was down sent late from the
// window's store once it is back.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "alarms/limit_text.h"
#include "app/history_dialog.h"
#include "tests/app/dialog_fixture.h"
#include "tests/broker/test_broker.h"
#include "tests/support/stored_meter.h"
#include "tests/support/when_modal.h"

namespace {

const std::string kState = "tolvexusb/port 1/state";
const std::string kAlarm = "tolvexusb/port 1/alarm";

// The number after `"key":` in a JSON object of one line; -1 when there is none.
double NumberOf(const std::string& payload, const std::string& key) {
    const std::size_t at = payload.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::stod(payload.substr(at + key.size() + 3));
}

std::string TextOf(const std::string& payload, const std::string& key) {
    const std::string opening = "\"" + key + "\":\"";
    const std::size_t at = payload.find(opening);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + opening.size();
    return payload.substr(from, payload.find('"', from) - from);
}

bool IsLate(const std::string& payload) {
    return payload.find("\"late\":true") != std::string::npos;
}

// The millivolts of state messages, each one reading's.
std::vector<int> Millivolts(const std::vector<std::string>& payloads, bool late) {
    std::vector<int> millivolts;
    for (const std::string& payload : payloads) {
        if (IsLate(payload) == late) {
            millivolts.push_back(
                static_cast<int>(std::lround(NumberOf(payload, "voltage_V") * 1000)));
        }
    }
    return millivolts;
}

class WindowBrokerTest : public MeterDialogTest {
  protected:
    void SetUp() override {
        if (TestBroker::Program().isEmpty()) {
            GTEST_SKIP() << "no mosquitto broker here (Debian's package mosquitto)";
        }
        ASSERT_TRUE(broker_.Start()) << broker_.Log();
        profile.LinkPort(1, line_.SlavePath());
        profile.WriteProfile("[MQTT]\nurl = " + broker_.Url() + "\nevery-reading = yes\n");
    }
    // The window up, its broker connected and `subscriber` listening.
    void StartConnected(const TestSubscriber& subscriber) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return subscriber.Subscribed(); }, kWaitMs));
        Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Broker().Connected(); }, kWaitMs))
            << broker_.Log();
    }
    // Frame `n` on the line, read, and the status tick that hands it on.
    void OneReading(int n) {
        line_.Write(NumberedFrame(n));
        ASSERT_TRUE(PollUntil([&] { return line_.AllTaken(); }));
        dialog->OnStatusTick();
    }

    TestBroker broker_;
    Pty line_;
};

TEST_F(WindowBrokerTest, AnAlarmGoesOutOnItsTopicAndTheEnergyInEachState) {
    TestSubscriber subscriber(broker_.Port(), "tolvexusb/#");
    StartConnected(subscriber);
    ASSERT_TRUE(dialog->LimitsPresenter()
                    .SetLimits({std::get<LimitSetting>(ParseLimit("voltage>1.005"))})
                    .empty());
    for (int n = 0; n < 10; ++n) {
        OneReading(n);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return subscriber.On(kState).size() >= 10 && !subscriber.On(kAlarm).empty(); },
        kWaitMs));

    const std::vector<std::string> alarms = subscriber.On(kAlarm);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(TextOf(alarms[0], "event"), "rise");
    EXPECT_EQ(TextOf(alarms[0], "channel"), "voltage");
    EXPECT_EQ(TextOf(alarms[0], "side"), "high");
    EXPECT_EQ(TextOf(alarms[0], "meter"), "port 1");
    EXPECT_DOUBLE_EQ(NumberOf(alarms[0], "limit"), 1.005);
    EXPECT_DOUBLE_EQ(NumberOf(alarms[0], "value"), 1.006);

    // Each state carries the totals as they were after its reading, the last one today's.
    const std::vector<std::string> states = subscriber.On(kState);
    ASSERT_EQ(states.size(), 10u);
    double before = 0;
    for (const std::string& state : states) {
        SCOPED_TRACE(state);
        const double energy = NumberOf(state, "energy_Wh");
        ASSERT_GE(energy, before);
        ASSERT_GE(NumberOf(state, "charge_Ah"), 0);
        before = energy;
    }
    const EnergyTotals totals = dialog->LimitsPresenter().Energy().Totals();
    EXPECT_NEAR(NumberOf(states.back(), "energy_Wh"), totals.energyWh, totals.energyWh * 1e-9);
    EXPECT_NEAR(NumberOf(states.back(), "charge_Ah"), totals.chargeAh, totals.chargeAh * 1e-9);
}

TEST_F(WindowBrokerTest, TheReadingsMissedWhileTheBrokerWasDownComeLateInOrder) {
    auto before = std::make_unique<TestSubscriber>(broker_.Port(), kState);
    StartConnected(*before);
    for (int n = 0; n < 5; ++n) {
        OneReading(n);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return before->On(kState).size() >= 5; }, kWaitMs));

    broker_.Kill();
    before.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Broker().Connected(); }, kWaitMs));
    for (int n = 5; n < 15; ++n) {
        OneReading(n);
    }

    // Nothing goes to the broker but at the test's ticks: the subscriber is there first.
    ASSERT_TRUE(broker_.Start()) << broker_.Log();
    TestSubscriber after(broker_.Port(), kState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.Subscribed(); }, kWaitMs));
    const std::vector<int> missed = NumberedVoltages(10, 5);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog->OnStatusTick();
            const std::vector<int> late = Millivolts(after.On(kState), true);
            return std::includes(late.begin(), late.end(), missed.begin(), missed.end());
        },
        2 * kWaitMs))
        << "late: " << ::testing::PrintToString(Millivolts(after.On(kState), true));

    // In the order they were read, each once; the last seconds before the loss was found may
    // come again, as their messages may have gone nowhere.
    const std::vector<int> late = Millivolts(after.On(kState), true);
    EXPECT_TRUE(std::adjacent_find(late.begin(), late.end(), std::greater_equal<>()) == late.end())
        << ::testing::PrintToString(late);
    std::vector<std::string> times;
    for (const std::string& payload : after.On(kState)) {
        if (IsLate(payload)) {
            times.push_back(TextOf(payload, "time"));
        }
    }
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));

    // And the live readings go on.
    OneReading(15);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<int> live = Millivolts(after.On(kState), false);
            return std::find(live.begin(), live.end(), 1015) != live.end();
        },
        kWaitMs));
}

// Another store chosen in the History dialog while the broker is down: what it missed before the
// change comes late from the store before, what it missed after from the new one.
TEST_F(WindowBrokerTest, AnotherStoreChosenDuringAnOutageSendsTheMissedReadingsFromBoth) {
    auto before = std::make_unique<TestSubscriber>(broker_.Port(), kState);
    StartConnected(*before);
    for (int n = 0; n < 3; ++n) {
        OneReading(n);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return before->On(kState).size() >= 3; }, kWaitMs));
    broker_.Kill();
    before.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Broker().Connected(); }, kWaitMs));
    for (int n = 3; n < 8; ++n) {
        OneReading(n);
    }
    const std::string other = profile.WorkFile(QStringLiteral("other.sqlite")).toStdString();
    WhenModal([&](QWidget* modal) {
        auto* history = qobject_cast<CHistoryDialog*>(modal);
        if (history == nullptr) {
            return false;
        }
        history->FileField()->setText(QString::fromStdString(other));
        history->accept();
        return true;
    });
    dialog->OnHistory();
    ASSERT_EQ(dialog->HistoryPath(), other);
    for (int n = 8; n < 13; ++n) {
        OneReading(n);
    }

    ASSERT_TRUE(broker_.Start()) << broker_.Log();
    TestSubscriber after(broker_.Port(), kState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.Subscribed(); }, kWaitMs));
    const std::vector<int> missed = NumberedVoltages(10, 3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog->OnStatusTick();
            const std::vector<int> late = Millivolts(after.On(kState), true);
            return std::includes(late.begin(), late.end(), missed.begin(), missed.end());
        },
        2 * kWaitMs))
        << "late: " << ::testing::PrintToString(Millivolts(after.On(kState), true));
    const std::vector<int> late = Millivolts(after.On(kState), true);
    EXPECT_TRUE(std::adjacent_find(late.begin(), late.end(), std::greater_equal<>()) == late.end())
        << ::testing::PrintToString(late);
}

}  // namespace
