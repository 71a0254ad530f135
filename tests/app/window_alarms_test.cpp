// SPDX-License-Identifier: MIT
// The window's alarms and energy totals in its history store: written as they happen, back after
// a restart on the same store, following the store the History dialog chooses, and shaded in
// the trend window over a browsed range from the store's events.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>
#include <limits>
#include <numeric>

#include "app/history_dialog.h"
#include "history/history_store.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/stored_meter.h"
#include "trend/trend_chart.h"
#include "trend/trend_traces.h"

namespace {

// Frame 5 reads 1.005 V, inside; frame 0 reads 1.000 V, beyond.
constexpr const char* kLimitProfile = "[Limits]\nVoltageLow=voltage<1.003\n";
constexpr int kInside = 5;
constexpr int kBeyond = 0;
constexpr std::int64_t kMinuteMs = 60'000;

struct StoreView {
    std::vector<std::string> alarms;  // the kinds, in time order
    std::optional<EnergyTotals> energy;
};

// What the store at `path` holds of the meter "port 1".
StoreView ReadStore(const std::string& path) {
    StoreView view;
    CHistoryStore store;
    if (!store.Open(path, CHistoryStore::Mode::kRead).ok()) {
        return view;
    }
    for (const StoredMeter& meter : store.Meters()) {
        if (meter.name != "port 1") {
            continue;
        }
        for (const StoredAlarm& alarm :
             store.ReadAlarms(meter.id, std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::int64_t>::max())) {
            view.alarms.push_back(alarm.alarm.kind);
        }
        view.energy = store.ReadEnergy(meter.id);
    }
    return view;
}

using Kinds = std::vector<std::string>;

class WindowAlarmsTest : public MeterDialogTest {
  protected:
    WindowAlarmsTest() {
        profile.WriteProfile(kLimitProfile);
        profile.LinkPort(1, line.SlavePath());
    }
    // One frame on the line, shown, then a status tick that hands it to the store.
    void OneReading(int n) {
        line.Write(NumberedFrame(n));
        ASSERT_TRUE(PollUntil([&] { return line.AllTaken() && Shows(NumberedFrameData(n)); }));
        dialog->OnStatusTick();
    }
    // Waits until the store at `path` holds these alarm events.
    bool StoreHolds(const std::string& path, const Kinds& kinds) {
        return QTest::qWaitFor([&] { return ReadStore(path).alarms == kinds; }, kWaitMs);
    }
    bool InAlarmColour() const {
        return dialog->Control(ControlId::kVoltageDisplay)->palette().color(QPalette::WindowText) ==
               QColor(0xC0, 0x00, 0x00);
    }
    const CLimitAlarm& Alarm() { return dialog->LimitsPresenter().Watch().Alarms().at(0); }

    Pty line;
};

TEST_F(WindowAlarmsTest, AnAlarmAndTheTotalsAreInTheStoreAndBackAfterARestart) {
    const std::string store = profile.DefaultStore();
    Start();
    ASSERT_EQ(dialog->HistoryPath(), store);
    OneReading(kInside);
    EXPECT_FALSE(dialog->LimitsPresenter().AlarmsStand());
    OneReading(kBeyond);
    EXPECT_TRUE(Alarm().Active());
    EXPECT_TRUE(StoreHolds(store, {"rise"}));
    OneReading(kBeyond);
    const EnergyTotals first = dialog->LimitsPresenter().Energy().Totals();
    ASSERT_EQ(first.readings, 3);
    dialog.reset();
    StoreView held = ReadStore(store);
    ASSERT_TRUE(held.energy);
    EXPECT_EQ(held.energy->readings, first.readings);
    EXPECT_DOUBLE_EQ(held.energy->chargeAh, first.chargeAh);

    // Again on the same store: the alarm stands before any reading, the totals go on.
    Start();
    EXPECT_TRUE(Alarm().Active());
    EXPECT_TRUE(Alarm().Unacknowledged());
    EXPECT_TRUE(InAlarmColour());
    EXPECT_DOUBLE_EQ(dialog->LimitsPresenter().Energy().Totals().chargeAh, first.chargeAh);
    OneReading(kBeyond);
    OneReading(kBeyond);
    // Readings a millisecond apart may add no charge: the count shows what went on.
    const EnergyTotals second = dialog->LimitsPresenter().Energy().Totals();
    EXPECT_EQ(second.readings, first.readings + 2);
    EXPECT_GE(second.chargeAh, first.chargeAh);
    // Acknowledged where the user does it, the trend window: into the store too.
    dialog->OnTrend();
    ASSERT_NE(dialog->TrendWindow(), nullptr);
    dialog->TrendWindow()->AcknowledgeAlarms();
    EXPECT_TRUE(StoreHolds(store, {"rise", "acknowledge"}));
    OneReading(kInside);
    EXPECT_TRUE(StoreHolds(store, {"rise", "acknowledge", "clear"}));
    EXPECT_FALSE(InAlarmColour());
    dialog.reset();
    held = ReadStore(store);
    ASSERT_TRUE(held.energy);
    EXPECT_EQ(held.energy->readings, second.readings + 1);

    // Cleared and acknowledged: nothing stands the third time.
    Start();
    EXPECT_FALSE(dialog->LimitsPresenter().AlarmsStand());
    EXPECT_FALSE(InAlarmColour());
}

TEST_F(WindowAlarmsTest, AfterTheHistoryDialogChangesTheStoreEventsGoToTheNewOneOnly) {
    const std::string first = profile.DefaultStore();
    const std::string other = profile.WorkFile(QStringLiteral("bench.sqlite")).toStdString();
    Start();
    OneReading(kInside);
    OneReading(kBeyond);
    ASSERT_TRUE(StoreHolds(first, {"rise"}));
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
    OneReading(kInside);
    EXPECT_TRUE(StoreHolds(other, {"clear"}));
    OneReading(kBeyond);
    dialog->OnTrend();
    dialog->TrendWindow()->AcknowledgeAlarms();
    EXPECT_TRUE(StoreHolds(other, {"clear", "rise", "acknowledge"}));
    const EnergyTotals totals = dialog->LimitsPresenter().Energy().Totals();
    dialog.reset();
    EXPECT_EQ(ReadStore(first).alarms, Kinds{"rise"});
    const StoreView now = ReadStore(other);
    EXPECT_EQ(now.alarms, (Kinds{"clear", "rise", "acknowledge"}));
    ASSERT_TRUE(now.energy);
    EXPECT_EQ(now.energy->readings, totals.readings);
}

// A store written a day ago with an alarm of ten minutes in it: the view of everything the store
// holds shades it where it stood, though the window never saw it.
TEST_F(WindowAlarmsTest, TheTrendShadesTheStoresAlarmsOfABrowsedRange) {
    const std::string path = profile.DefaultStore();
    const std::int64_t dayAgo = QDateTime::currentMSecsSinceEpoch() - 86'400'000;
    const std::int64_t riseMs = dayAgo + 10 * kMinuteMs;
    const std::int64_t clearMs = dayAgo + 20 * kMinuteMs;
    {
        HistoryBatch batch{{"port 1", profile.LinkPath(1).toStdString()}, {}, {}};
        for (std::int64_t at = dayAgo; at <= dayAgo + 30 * kMinuteMs; at += 1000) {
            const bool beyond = at >= riseMs && at < clearMs;
            batch.readings.push_back(
                {at, at - dayAgo, ComputeReading(NumberedFrameData(beyond ? kBeyond : kInside), {}),
                 false});
        }
        batch.alarms.push_back(
            {riseMs, riseMs - dayAgo, "rise", "voltage", "low", 1.003, 1.000, "V"});
        batch.alarms.push_back(
            {clearMs, clearMs - dayAgo, "clear", "voltage", "low", 1.003, 1.005, "V"});
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        CHistoryStore store;
        ASSERT_TRUE(store.Open(path).ok());
        std::vector<HistoryBatch> batches{batch};
        ASSERT_TRUE(store.Write(batches).ok());
    }
    Start();
    dialog->OnTrend();
    CTrendWindow& trend = *dialog->TrendWindow();
    trend.SetSpanIndex(static_cast<int>(TrendSpans().size()) - 1);  // everything
    trend.Refresh();
    // From the first stored reading up to now, the day before included.
    const TrendRange everything = trend.Model().RangeInView();
    ASSERT_LE(everything.beginMs, dayAgo + 1000);
    const auto expectShaded = [&](const TrendRange& range) {
        const double unitMs = TimeAxisFor(range.endMs - range.beginMs).unitMs;
        const auto x = [&](std::int64_t ms) {
            return static_cast<double>(ms - range.endMs) / unitMs;
        };
        const ChartAlarms& marks = trend.Chart().Alarms();
        ASSERT_EQ(marks.limits.size(), 1u);
        ASSERT_EQ(marks.shades.size(), 1u);
        // Within a second's share of the view: the range is the model's as of a moment later.
        const double second = 1000 / unitMs;
        EXPECT_NEAR(marks.shades[0].begin, x(riseMs), second);
        EXPECT_NEAR(marks.shades[0].end, x(clearMs), second);
    };
    expectShaded(everything);
    // Browsed to the hour around it: zoomed in about the alarm, which stays where it was near the
    // left edge, then moved a quarter of the view later.
    const double middle = static_cast<double>(std::midpoint(riseMs, clearMs) - everything.beginMs) /
                          static_cast<double>(everything.endMs - everything.beginMs);
    trend.Zoom(3'600'000.0 / static_cast<double>(everything.endMs - everything.beginMs), middle);
    trend.Pan(-0.25);
    const TrendRange hour = trend.Model().RangeInView();
    ASSERT_FALSE(trend.Model().Live());
    ASSERT_LT(hour.endMs - hour.beginMs, 2 * 3'600'000);
    ASSERT_LT(hour.beginMs, riseMs);
    ASSERT_GT(hour.endMs, clearMs);
    expectShaded(hour);
}

}  // namespace
