// SPDX-License-Identifier: MIT
// Limits and alarms in the trend window, from a limit watch fed the readings the window draws:
// the limit's line on its channel's axis, the alarm's period shaded, and Acknowledge.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include "alarms/limit_watch.h"
#include "trend/trend_alarms.h"
#include "trend/trend_alarms_store.h"
#include "trend/trend_chart.h"
#include "trend/trend_history.h"
#include "trend/trend_window.h"

namespace {

MeterReading Volts(std::int32_t millivolts) {
    MeterReading r;
    r.voltageLetter = 'D';
    r.voltage = millivolts;
    r.voltageMark = '+';
    r.currentLetter = 'C';
    r.current = 500;
    r.currentMark = '+';
    r.highCurrent = true;
    r.currentKnown = true;
    return r;
}

QPushButton* Button(const QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

TEST(TrendAlarmsTest, LimitLinesAlarmShadingAndAcknowledge) {
    LimitSetting high;
    high.channel = AlarmChannel::kVoltage;
    high.side = LimitSide::kHigh;
    high.threshold = 12.0;
    high.hysteresis = 0.1;
    CLimitWatch watch({high}, SystemClock());
    CWatchedAlarms alarms(watch);
    CTrendHistory history;
    // 40 s of readings a second apart ending now: above the limit from 30 s to 20 s ago.
    const Stamp now = SystemClock().Now();
    for (int ago = 40; ago >= 0; --ago) {
        StampedReading reading;
        reading.stamp = {now.wall - std::chrono::seconds(ago),
                         now.monotonic - std::chrono::seconds(ago)};
        reading.reading = Volts(ago <= 30 && ago > 20 ? 12500 : 11000);
        history.OnReading(reading);
        watch.OnReading(reading);
    }
    CTrendWindow window(history, '.');
    window.SetSpanIndex(0);  // the last minute, x in seconds
    window.SetAlarms(&alarms);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Refresh();

    const ChartAlarms& marks = window.Chart().Alarms();
    ASSERT_EQ(marks.limits.size(), 1u);
    EXPECT_EQ(marks.limits[0].channel, 0);
    EXPECT_DOUBLE_EQ(marks.limits[0].value, 12.0);
    ASSERT_EQ(marks.shades.size(), 1u);
    // Risen by the first reading above, cleared by the first one back inside.
    EXPECT_NEAR(marks.shades[0].begin, -30.0, 0.5);
    EXPECT_NEAR(marks.shades[0].end, -20.0, 0.5);

    QPushButton* acknowledge = Button(window, QStringLiteral("Acknowledge"));
    ASSERT_NE(acknowledge, nullptr);
    EXPECT_TRUE(acknowledge->isVisible());
    EXPECT_TRUE(acknowledge->isEnabled());  // cleared, still latched
    EXPECT_TRUE(watch.AnyStands());
    acknowledge->click();
    EXPECT_FALSE(watch.AnyStands());
    EXPECT_FALSE(acknowledge->isEnabled());
    window.Refresh();
    EXPECT_FALSE(acknowledge->isEnabled());
    EXPECT_EQ(window.Chart().Alarms().shades.size(), 1u);  // what happened stays drawn
}

TEST(TrendAlarmsTest, WithoutLimitsThereIsNothingToAcknowledge) {
    CTrendHistory history;
    CTrendWindow window(history, '.');
    QPushButton* acknowledge = Button(window, QStringLiteral("Acknowledge"));
    ASSERT_NE(acknowledge, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(acknowledge->isVisible());
    EXPECT_TRUE(window.Chart().Alarms().limits.empty());
}

// An alarm restored as standing before the window watched: shaded from the moment it began to
// watch, until it clears; new limits end what stood.
TEST(TrendAlarmsTest, AnAlarmStandingWhenWatchingBeganIsShownFromThen) {
    LimitSetting low;
    low.threshold = 3.0;
    CSettableClock clock(std::chrono::system_clock::time_point(std::chrono::hours(500'000)));
    clock.Advance(std::chrono::seconds(100));
    CLimitWatch watch({low}, clock);
    watch.Alarms().at(0).Restore(true, false);
    CWatchedAlarms alarms(watch, clock);
    std::vector<TrendAlarmPeriod> periods = alarms.Periods(0, 200'000);
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(periods[0].beginMs, 100'000);
    EXPECT_FALSE(periods[0].endMs);
    EXPECT_TRUE(alarms.AnyUnacknowledged());

    clock.Advance(std::chrono::seconds(5));
    StampedReading reading;
    reading.stamp = clock.Now();
    reading.reading = Volts(3500);
    watch.OnReading(reading);
    periods = alarms.Periods(0, 200'000);
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(periods[0].endMs, std::optional<std::int64_t>(105'000));

    // Risen again, then the limits replaced.
    clock.Advance(std::chrono::seconds(5));
    reading.stamp = clock.Now();
    reading.reading = Volts(2500);
    watch.OnReading(reading);
    clock.Advance(std::chrono::seconds(5));
    alarms.LimitsReplaced();
    periods = alarms.Periods(0, 200'000);
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[1].beginMs, 110'000);
    EXPECT_EQ(periods[1].endMs, std::optional<std::int64_t>(115'000));
}

// A meter's events as the store keeps them, read back into the periods they stood.
TEST(TrendAlarmsTest, StoredEventsMakePeriods) {
    struct Event {
        std::int64_t at;
        const char* kind;
        const char* channel;
        const char* side;
    };
    struct Period {
        AlarmChannel channel;
        std::int64_t begin, end;
    };
    const struct {
        const char* what;
        std::vector<Event> events;
        std::vector<Period> periods;
    } cases[] = {
        {"rise and clear",
         {{10, "rise", "voltage", "low"}, {20, "clear", "voltage", "low"}},
         {{AlarmChannel::kVoltage, 10, 20}}},
        {"an acknowledgement changes nothing",
         {{10, "rise", "current", "high"},
          {15, "acknowledge", "current", "high"},
          {30, "clear", "current", "high"}},
         {{AlarmChannel::kCurrent, 10, 30}}},
        {"still standing at the end",
         {{10, "rise", "power", "high"}},
         {{AlarmChannel::kPower, 10, 100}}},
        {"a rise again while standing, a clear without a rise",
         {{5, "clear", "voltage", "low"},
          {10, "rise", "voltage", "low"},
          {12, "rise", "voltage", "low"},
          {20, "clear", "voltage", "low"}},
         {{AlarmChannel::kVoltage, 10, 20}}},
        {"each side on its own",
         {{10, "rise", "voltage", "low"},
          {11, "rise", "voltage", "high"},
          {20, "clear", "voltage", "low"},
          {40, "clear", "voltage", "high"}},
         {{AlarmChannel::kVoltage, 10, 20}, {AlarmChannel::kVoltage, 11, 40}}},
        {"a channel this program does not know", {{10, "rise", "frequency", "low"}}, {}},
    };
    for (const auto& c : cases) {
        std::vector<StoredAlarm> events;
        for (const Event& e : c.events) {
            StoredAlarm stored;
            stored.timeMs = e.at;
            stored.alarm.kind = e.kind;
            stored.alarm.channel = e.channel;
            stored.alarm.side = e.side;
            events.push_back(stored);
        }
        const std::vector<TrendAlarmPeriod> periods = AlarmPeriodsOf(events, 100);
        ASSERT_EQ(periods.size(), c.periods.size()) << c.what;
        for (std::size_t i = 0; i < periods.size(); ++i) {
            EXPECT_EQ(periods[i].channel, c.periods[i].channel) << c.what;
            EXPECT_EQ(periods[i].beginMs, c.periods[i].begin) << c.what;
            EXPECT_EQ(periods[i].endMs, std::optional<std::int64_t>(c.periods[i].end)) << c.what;
        }
    }
}

}  // namespace
