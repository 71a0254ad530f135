// SPDX-License-Identifier: MIT
// The trend window's model without widgets: what the summary covers and says, pause, the spans.
#include "trend/trend_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

MeterReading Reading(std::int32_t millivolts) {
    MeterReading r;
    r.voltageLetter = 'C';
    r.voltage = millivolts;
    r.voltageMark = '+';
    r.currentLetter = 'A';
    r.current = 200;
    r.currentMark = '~';
    r.currentKnown = true;
    return r;
}

class TrendModelTest : public ::testing::Test {
  protected:
    // Frames at the meter's pace for `seconds`, the clock moving with them.
    void Frames(double seconds, std::int32_t millivolts) {
        for (int i = 0; i < static_cast<int>(seconds * 1000 / 205); ++i) {
            clock.Advance(205ms);
            const Stamp now = clock.Now();
            history.Add(WallMs(now), MonotonicMs(now), Reading(millivolts + i % 3));
        }
    }
    void Quiet(std::chrono::milliseconds time) { clock.Advance(time); }
    std::string Clock() const { return ClockText(WallMs(clock.Now())); }

    CSettableClock clock{std::chrono::system_clock::time_point(1798200000000ms)};
    CTrendHistory history;
};

// The summary's own line says what it covers: since when, and where that is more than the chart
// shows or none of it is in view.
TEST_F(TrendModelTest, TheSummarySaysWhatItCoversBesideTheView) {
    Frames(30, 2650);
    const std::string opened = ClockText(history.At(0).timeMs);
    const struct {
        const char* name;
        int span;
        std::chrono::milliseconds quiet;  // after three more minutes of frames
        const char* coverage;             // after "Summary since <time>"
        const char* count;
        const char* max;  // what the summary shows: the figures stay, the line says what they are
    } cases[] = {
        {"all in view", 2, 0ms, "", "1024", "2,652"},
        {"more than the minute in view", 0, 0ms, ", more than the last minute in view", "1024",
         "2,652"},
        {"quiet for two minutes", 0, 120s, ", none of it in view", "1024", "2,652"},
        {"quiet, ten minutes in view", 1, 120s, "", "1024", "2,652"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSettableClock start = clock;
        CTrendHistory kept = history;
        CTrendModel model(history, clock, ',', 2);
        EXPECT_EQ(model.Summary().coverage, "Summary since " + opened);
        ASSERT_TRUE(model.SetSpanIndex(c.span));
        Frames(180, 2650);
        Quiet(c.quiet);
        ASSERT_TRUE(model.Refresh(true, 100).has_value());
        EXPECT_EQ(model.Summary().coverage, "Summary since " + opened + c.coverage);
        EXPECT_EQ(model.Summary().values[0][0], c.count);
        EXPECT_EQ(model.Summary().values[0][2], c.max);
        clock = start;
        history = kept;
    }
}

TEST_F(TrendModelTest, ResetCountsFromNowAndSaysSo) {
    Frames(30, 2650);
    CTrendModel model(history, clock, '.', 0);
    ASSERT_TRUE(model.Refresh(true, 100).has_value());
    EXPECT_EQ(model.Summary().values[0][0], "146");
    model.ResetSummary();
    const std::string reset = "Summary since Reset at " + Clock();
    EXPECT_EQ(model.Summary().coverage, reset);
    EXPECT_EQ(model.Summary().values[0][0], "0");
    EXPECT_EQ(model.Summary().values[0][1], "-");
    EXPECT_EQ(model.Summary().titles[0], "Voltage (V)");  // the unit it had
    Frames(70, 700);
    ASSERT_TRUE(model.Refresh(true, 100).has_value());
    EXPECT_EQ(model.Summary().coverage, reset + ", more than the last minute in view");
    EXPECT_EQ(model.Summary().titles[0], "Voltage (mV)");
    EXPECT_EQ(model.Summary().values[0][1], "700");
}

// Paused, or not shown, the view and the summary stand still while the counting goes on.
TEST_F(TrendModelTest, PauseHoldsTheViewAndTheSummaryButNotTheCounting) {
    Frames(10, 2650);
    CTrendModel model(history, clock, '.', 0);
    ASSERT_TRUE(model.Refresh(true, 100).has_value());
    EXPECT_EQ(model.PausedText(), "");
    model.SetPaused(true);
    EXPECT_EQ(model.PausedText(), "Paused at " + Clock() + ": readings are still collected");
    Frames(10, 2650);
    EXPECT_FALSE(model.Refresh(true, 100).has_value());
    EXPECT_EQ(model.Summary().values[0][0], "48");
    EXPECT_EQ(model.VoltageStats().Count(), 96);
    model.SetPaused(false);
    EXPECT_EQ(model.PausedText(), "");
    EXPECT_FALSE(model.Refresh(false, 100).has_value());  // nobody can see it
    const std::optional<TrendTraces> traces = model.Refresh(true, 100);
    ASSERT_TRUE(traces.has_value());
    EXPECT_TRUE(traces->voltage.any);
    EXPECT_EQ(model.Summary().values[0][0], "96");
}

TEST_F(TrendModelTest, SpansAndTheirTimeAxes) {
    CTrendModel model(history, clock, ',', 1);
    const struct {
        const char* text;
        const char* firstTick;
        TraceStyle style;
    } spans[] = {{"Last 1 minute", "-60", TraceStyle::kLine},
                 {"Last 10 minutes", "-10", TraceStyle::kLine},
                 {"Last 60 minutes", "-60", TraceStyle::kBand},
                 // In clock times, which depend on the day the test runs.
                 {"Last day", nullptr, TraceStyle::kBand},
                 {"Last week", nullptr, TraceStyle::kBand},
                 {"Everything", nullptr, TraceStyle::kBand}};
    ASSERT_EQ(TrendSpans().size(), std::size(spans));
    for (int i = 0; i < static_cast<int>(std::size(spans)); ++i) {
        ASSERT_TRUE(model.SetSpanIndex(i));
        EXPECT_STREQ(model.Span().text, spans[i].text);
        EXPECT_EQ(model.Span().style, spans[i].style);
        ASSERT_FALSE(model.TimeScale().ticks.empty()) << spans[i].text;
        if (spans[i].firstTick != nullptr) {
            EXPECT_EQ(model.TimeScale().ticks.front().label, spans[i].firstTick) << spans[i].text;
        }
    }
    EXPECT_FALSE(model.SetSpanIndex(6));
    EXPECT_FALSE(model.SetSpanIndex(-1));
    EXPECT_EQ(model.SpanIndex(), 5);
}

}  // namespace
