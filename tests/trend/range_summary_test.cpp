// SPDX-License-Identifier: MIT
// The summary of a range of the store, against figures worked out from the captures imported
// into it: read reading by reading over a short range, from the minute and hour summaries and
// the readings at the ends over a long one; and the trend window showing the range it browses.
#include "trend/range_summary.h"

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <string>

#include "sinks/clock.h"
#include "tests/trend/store_import.h"
#include "trend/store_traces.h"
#include "trend/trend_history.h"
#include "trend/trend_view.h"
#include "trend/trend_window.h"

namespace {

constexpr std::int64_t kHourMs = 3600000;
// A whole hour, in the past, so the buckets' edges fall where the cases below expect.
constexpr std::int64_t kHour = 499000 * kHourMs;
constexpr int kFrames = 600;
// Run A from a minute before the hour, rising from 5 V by 1 mV a frame; run B three hours later
// from 12 V.
constexpr std::int64_t kStartA = kHour - 60000;
constexpr std::int64_t kStartB = kHour + 3 * kHourMs;
constexpr int kMillivoltsA = 5000;
constexpr int kMillivoltsB = 12000;
constexpr int kEverything = 5;

struct Expected {
    std::int64_t count = 0;
    std::int64_t minMv = 0;
    std::int64_t maxMv = 0;
    std::int64_t sumMv = 0;
};

// The figures of the imported frames from `beginMs` to `endMs`, frame by frame.
Expected FramesBetween(std::int64_t beginMs, std::int64_t endMs) {
    Expected expected;
    for (const auto& [start, millivolts] :
         {std::pair{kStartA, kMillivoltsA}, {kStartB, kMillivoltsB}}) {
        for (int n = 0; n < kFrames; ++n) {
            const std::int64_t at = FrameTimeMs(start, n);
            if (at < beginMs || at > endMs) {
                continue;
            }
            const std::int64_t mv = millivolts + n;
            expected.minMv = expected.count == 0 ? mv : std::min(expected.minMv, mv);
            expected.maxMv = expected.count == 0 ? mv : std::max(expected.maxMv, mv);
            expected.sumMv += mv;
            ++expected.count;
        }
    }
    return expected;
}

class RangeSummaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string store = profile.WorkFile(QStringLiteral("runs.sqlite")).toStdString();
        ImportCapture(store, kStartA, RisingCapture(profile, "a.bin", kMillivoltsA, kFrames));
        ImportCapture(store, kStartB, RisingCapture(profile, "b.bin", kMillivoltsB, kFrames));
        storePath = QString::fromStdString(store);
    }

    TestProfile profile;
    QString storePath;
};

TEST_F(RangeSummaryTest, EachRangeHasTheFiguresOfItsReadings) {
    CStoreTraces store;
    ASSERT_TRUE(store.Open(storePath.toStdString()).ok());
    const struct {
        const char* what;
        std::int64_t beginMs;
        std::int64_t endMs;
        bool estimated;
    } cases[] = {
        {"six readings", FrameTimeMs(kStartA, 2), FrameTimeMs(kStartA, 7), false},
        {"readings, minutes, hours, minutes, readings", kHour - 30000, kStartB + 90000, true},
        {"readings, minutes, readings: no whole hour", kHour + 1000, kHour + kHourMs + 30000, true},
        {"none", kHour + 2 * kHourMs, kHour + 2 * kHourMs + 60000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RangeFigures figures = store.Summary(c.beginMs, c.endMs);
        const Expected expected = FramesBetween(c.beginMs, c.endMs);
        EXPECT_EQ(figures.estimated, c.estimated);
        const ChannelFigures voltage = figures.voltage.Figures();
        const ChannelFigures current = figures.current.Figures();
        ASSERT_EQ(voltage.count, expected.count);
        ASSERT_EQ(current.count, expected.count);
        if (expected.count == 0) {
            EXPECT_FALSE(voltage.mean.has_value());
            continue;
        }
        EXPECT_NEAR(voltage.min->ToDouble(), static_cast<double>(expected.minMv) / 1000, 1e-9);
        EXPECT_NEAR(voltage.max->ToDouble(), static_cast<double>(expected.maxMv) / 1000, 1e-9);
        // Truncated at the millivolt, as the summary's means are.
        const std::int64_t meanMv = expected.sumMv / expected.count;
        EXPECT_NEAR(voltage.mean->ToDouble(), static_cast<double>(meanMv) / 1000, 1e-9);
        for (const auto& value : {current.min, current.max, current.mean}) {
            EXPECT_NEAR(value->ToDouble(), 0.5, 1e-9);
        }
        // Half an ampere over the frames' steps: exact over readings, close from the buckets.
        const EnergyTotals totals = figures.Totals();
        if (!c.estimated) {
            const std::int64_t runMs = FrameTimeMs(kStartA, 7) - FrameTimeMs(kStartA, 2);
            EXPECT_EQ(totals.runMs, runMs);
            EXPECT_NEAR(totals.chargeAh, 0.5 * static_cast<double>(runMs) / kHourMs, 1e-12);
        } else {
            const double stepMs = 394.0 * 1000 / 1920;
            const double chargeAh = 0.5 * static_cast<double>(expected.count) * stepMs / kHourMs;
            EXPECT_NEAR(totals.chargeAh, chargeAh, chargeAh * 0.01);
        }
    }
}

TEST_F(RangeSummaryTest, TheWindowSummarizesTheRangeItBrowses) {
    CTrendHistory history;  // nothing since the window opened
    CTrendWindow window(history, ',');
    ASSERT_EQ(window.SetHistory(storePath).toStdString(), "");
    window.SetSpanIndex(kEverything);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Refresh();

    // Everything: a month, from the buckets.
    EXPECT_EQ(window.SummaryText(0, 0), QStringLiteral("1200"));
    EXPECT_EQ(window.SummaryText(0, 1), QStringLiteral("5,000"));
    EXPECT_EQ(window.SummaryText(0, 2), QStringLiteral("12,599"));
    // (600 * 5000 + 179700 + 600 * 12000 + 179700) / 1200 = 8799.5 mV
    EXPECT_EQ(window.SummaryText(0, 3), QStringLiteral("8,799"));
    // The power from the summaries' sums: every reading's, half an ampere each.
    EXPECT_EQ(window.SummaryText(2, 0), QStringLiteral("1200"));
    EXPECT_EQ(window.SummaryTitle(2), QStringLiteral("Power (W)"));
    EXPECT_EQ(window.SummaryText(2, 1), QStringLiteral("2,500000"));
    EXPECT_EQ(window.SummaryText(2, 2), QStringLiteral("6,299500"));
    // 8.7995 V * 0.5 A, to the microwatt the summaries' sums are taken to.
    EXPECT_EQ(window.SummaryText(2, 3), QStringLiteral("4,399750"));
    EXPECT_TRUE(window.TotalsText().endsWith(QStringLiteral("(estimated)")))
        << window.TotalsText().toStdString();

    // The first ten seconds: frames 0 to 48 (48 * 394 / 1.92 = 9850 ms), read one by one.
    window.View()->setFocus();
    const TrendRange all = window.Model().RangeInView();
    window.Zoom(10000.0 / static_cast<double>(all.endMs - all.beginMs), 0.0);
    QTest::keyClick(&window, Qt::Key_Home);
    ASSERT_EQ(window.Model().RangeInView().beginMs, kStartA);
    ASSERT_EQ(window.Model().RangeInView().endMs, kStartA + 10000);
    const struct {
        int row;
        const char* texts[4];
    } first[] = {
        {0, {"49", "5,000", "5,048", "5,024"}},
        // 0.500 A times 5.000 V to 5.048 V, to the product of their steps; mean 2.512 W.
        {2, {"49", "2,500000", "2,524000", "2,512000"}},
    };
    for (const auto& row : first) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(window.SummaryText(row.row, column).toStdString(), row.texts[column])
                << row.row << "," << column;
        }
    }
    EXPECT_TRUE(window.CoverageText().startsWith(QStringLiteral("Summary of the view, ")));
    EXPECT_FALSE(window.TotalsText().contains(QStringLiteral("estimated")));

    // The next ten seconds: frames 49 (10055 ms) to 97 (19904 ms); paused, it follows too.
    window.SetPaused(true);
    window.Pan(1.0);
    EXPECT_EQ(window.SummaryText(0, 0), QStringLiteral("49"));
    EXPECT_EQ(window.SummaryText(0, 1), QStringLiteral("5,049"));
    EXPECT_EQ(window.SummaryText(0, 2), QStringLiteral("5,097"));

    // Live again: the readings since the window opened, none.
    window.SetPaused(false);
    window.SetSpanIndex(1);
    EXPECT_EQ(window.SummaryText(0, 0), QStringLiteral("0"));
    EXPECT_TRUE(window.CoverageText().startsWith(QStringLiteral("Summary since ")));
}

// Without a store, a browsed range within the kept hour is summarized from it.
TEST(RangeSummaryHistoryTest, ABrowsedRangeOfTheKeptHourHasItsOwnFigures) {
    CSettableClock clock(std::chrono::system_clock::time_point(std::chrono::hours(500000)));
    CTrendHistory history;
    // Two minutes, a reading every 200 ms rising by 1 mV from 1 V; the present a step after the
    // last.
    for (int n = 0; n < 600; ++n) {
        const Stamp at = clock.Now();
        MeterReading reading;
        reading.voltageLetter = 'C';
        reading.voltage = 1000 + n;
        reading.voltageMark = '+';
        history.Add(WallMs(at), MonotonicMs(at), reading);
        clock.Advance(std::chrono::milliseconds(200));
    }
    CTrendWindow window(history, '.', nullptr, clock);
    window.SetSpanIndex(1);  // Last 10 minutes
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Refresh();
    EXPECT_EQ(window.SummaryText(0, 0), QStringLiteral("600"));

    // The last ten seconds: readings 550 to 599.
    window.Zoom(10000.0 / 600000.0, 1.0);
    ASSERT_EQ(window.Model().RangeInView().endMs - window.Model().RangeInView().beginMs, 10000);
    EXPECT_EQ(window.SummaryText(0, 0), QStringLiteral("50"));
    EXPECT_EQ(window.SummaryText(0, 1), QStringLiteral("1.550"));
    EXPECT_EQ(window.SummaryText(0, 2), QStringLiteral("1.599"));
    EXPECT_EQ(window.SummaryText(0, 3), QStringLiteral("1.574"));
}

}  // namespace
