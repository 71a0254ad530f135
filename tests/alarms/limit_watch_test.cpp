// SPDX-License-Identifier: MIT
#include "alarms/limit_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "alarms/limit_text.h"

namespace {

// What the listeners are told, one line a notice.
class NoticeLog : public IAlarmListener {
  public:
    void OnAlarm(const AlarmNotice& notice) override {
        const char* kinds[] = {"rise", "clear", "acknowledge"};
        char value[32];
        std::snprintf(value, sizeof value, "%g", notice.event.value);
        lines.push_back(notice.meter->name + " " + FormatLimit(*notice.limit) + " " +
                        kinds[static_cast<int>(notice.event.kind)] + " " + value + " " +
                        notice.unit + " @" + std::to_string(MonotonicMs(notice.stamp)));
    }
    std::vector<std::string> lines;
};

MeterReading Reading(std::int32_t millivolts, std::int32_t milliamperes, char mark = '+') {
    MeterReading r;
    r.voltageLetter = 'C';
    r.voltage = millivolts;
    r.voltageMark = mark;
    r.currentLetter = 'C';
    r.highCurrent = true;
    r.current = milliamperes;
    r.currentMark = mark;
    r.currentKnown = true;
    return r;
}

class LimitWatchTest : public testing::Test {
  protected:
    void Watch(const std::vector<const char*>& texts) {
        std::vector<LimitSetting> limits;
        for (const char* text : texts) {
            limits.push_back(std::get<LimitSetting>(ParseLimit(text)));
        }
        ASSERT_EQ(CheckLimits(limits), "");
        watch_.emplace(limits, clock_);
        watch_->AddListener(log_);
    }
    void Feed(const MeterReading& reading) {
        clock_.Advance(std::chrono::milliseconds(205));
        StampedReading stamped;
        stamped.stamp = clock_.Now();
        stamped.meter = &meter_;
        stamped.reading = reading;
        watch_->OnReading(stamped);
    }
    void Quiet() {
        StateChange change;
        change.stamp = clock_.Now();
        change.meter = &meter_;
        change.event = SessionEvent::kMeterQuiet;
        watch_->OnStateChange(change);
    }

    CSettableClock clock_;
    MeterIdentity meter_{"battery", "/dev/ttyUSB0"};
    NoticeLog log_;
    std::optional<CLimitWatch> watch_;
};

TEST_F(LimitWatchTest,
       ABatteryFallingBelowItsLimitRaisesOneAlarmAtTheReadingThatCompletesTheDelay) {
    Watch({"voltage<3.0,hysteresis=0.1,delay=2,stop-recording", "current>2A"});
    Feed(Reading(3100, 500));
    Feed(Reading(2990, 500));
    Quiet();  // the meter paused: the delay starts again
    Feed(Reading(2980, 500));
    Feed(Reading(2970, 500));
    Feed(Reading(3050, 500));  // inside, but not by the hysteresis
    Feed(Reading(3100, 2100));
    EXPECT_TRUE(watch_->AnyStands());
    watch_->AcknowledgeAll();
    EXPECT_TRUE(watch_->AnyStands());  // current is still above its limit
    Feed(Reading(3100, 1000));
    EXPECT_FALSE(watch_->AnyStands());
    EXPECT_EQ(log_.lines,
              (std::vector<std::string>{
                  "battery voltage<3,hysteresis=0.1,delay=2,stop-recording rise 2.97 V @820",
                  "battery voltage<3,hysteresis=0.1,delay=2,stop-recording clear 3.1 V @1230",
                  "battery current>2 rise 2.1 A @1230",
                  "battery voltage<3,hysteresis=0.1,delay=2,stop-recording acknowledge 3 V @1230",
                  "battery current>2 acknowledge 2 A @1230",
                  "battery current>2 clear 1 A @1435",
              }));
}

TEST_F(LimitWatchTest, PowerLimitsWatchVoltAmperesWhereTheReadingAlternates) {
    Watch({"power>20"});
    Feed(Reading(230000, 100, '~'));  // 23 VA
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(log_.lines[0], "battery power>20 rise 23 VA @205");
}

}  // namespace
