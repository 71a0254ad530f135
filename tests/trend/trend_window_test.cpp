// SPDX-License-Identifier: MIT
#include "trend/trend_window.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include "sinks/clock.h"
#include "tests/support/answer_file_dialog.h"
#include "tests/support/test_profile.h"
#include "tests/support/when_modal.h"
#include "trend/chart_colors.h"
#include "trend/qt_chart_painter.h"
#include "trend/trend_chart.h"
#include "trend/trend_history.h"
#include "trend/trend_image.h"
#include "trend/trend_view.h"

namespace {

MeterReading Reading(std::int32_t millivolts, std::int32_t current, char currentLetter = 'A',
                     bool highCurrent = false) {
    MeterReading r;
    r.highCurrent = highCurrent;
    r.voltageLetter = 'C';
    r.voltage = millivolts;
    r.voltageMark = '+';
    r.currentLetter = currentLetter;
    r.current = current;
    r.currentMark = '~';
    r.currentKnown = currentLetter >= 'A' && currentLetter <= 'D';
    return r;
}

// The runs of points the chart draws for one channel.
std::vector<std::vector<QPointF>> Drawn(const CTrendWindow& window, bool voltage = true) {
    const TrendTraces& traces = window.Chart().Traces();
    std::vector<std::vector<QPointF>> drawn;
    for (const TraceSegment& segment : (voltage ? traces.voltage : traces.current).segments) {
        drawn.emplace_back();
        for (const TracePoint& p : segment.points) {
            drawn.back().emplace_back(p.x, p.y);
        }
    }
    return drawn;
}

// The labels of the chart's axis titled `title`, as drawn.
QStringList AxisLabels(const CTrendWindow& window, const std::string& title) {
    const CTrendChart& chart = window.Chart();
    for (const AxisScale* scale :
         {&chart.TimeScale(), &chart.VoltageScale(), &chart.CurrentScale()}) {
        if (scale->title == title) {
            QStringList labels;
            for (const AxisTick& tick : scale->ticks) {
                labels.append(QString::fromStdString(tick.label));
            }
            return labels;
        }
    }
    return {};
}

// How many pixels of `image` are exactly `color`.
int PixelsOf(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == color.rgb() ? 1 : 0;
        }
    }
    return count;
}

// A history stamped with wall times alone: each sample is taken as made at the monotonic time the
// system clock had at that wall time, as it would be with the wall clock left alone.
// The two clocks' difference is read once: read at each reading, it moves by a millisecond now and
// then on a slow machine, and readings 205 ms apart would be 204 or 206 ms apart. A millisecond
// less, so that a reading made "now" is never a millisecond ahead of the window's now.
class WallHistory : public CTrendHistory {
  public:
    void Add(std::int64_t wallMs, const MeterReading& reading) {
        CTrendHistory::Add(wallMs, wallMs + monotonicAhead_, reading);
    }

  private:
    std::int64_t monotonicAhead_ = [] {
        const Stamp now = SystemClock().Now();
        return MonotonicMs(now) - WallMs(now) - 1;
    }();
};

class TrendWindowTest : public ::testing::Test {
  protected:
    // `seconds` of readings at the meter's pace ending `endAgoMs` before now.
    void AddRun(double seconds, std::int64_t endAgoMs, std::int32_t millivolts) {
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const auto count = static_cast<int>(seconds * 1000 / 205);
        for (int i = count - 1; i >= 0; --i) {
            history.Add(now - endAgoMs - std::int64_t{205} * i,
                        Reading(millivolts + i % 3, 200 + i % 5));
        }
    }

    WallHistory history;
};

TEST_F(TrendWindowTest, ShowsTheHistoryWithAGapWhereTheMeterWasQuiet) {
    AddRun(30, 50000, 2650);  // 80 s to 50 s ago
    AddRun(20, 0, 12300);     // then quiet for 30 s, then the last 20 s
    CTrendWindow window(history, '.');
    window.SetSpanIndex(1);  // 10 minutes
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "TolvexUSB - Trend");

    std::vector<std::vector<QPointF>> volts;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        volts = Drawn(window);
        return volts.size() == 2;
    })) << volts.size();
    // Two runs, never a line across the quiet half minute (50 s to 20 s ago; x in minutes).
    for (const std::vector<QPointF>& run : volts) {
        for (std::size_t i = 1; i < run.size(); ++i) {
            EXPECT_FALSE(run[i - 1].x() < -50.0 / 60 && run[i].x() > -20.0 / 60)
                << run[i - 1].x() << " to " << run[i].x();
        }
    }
    EXPECT_NEAR(volts[0].front().x(), -80.0 / 60, 0.05);
    EXPECT_NEAR(volts[0].back().y(), 2.652, 0.003);
    EXPECT_NEAR(volts[1].back().x(), 0.0, 0.05);
    EXPECT_NEAR(volts[1].back().y(), 12.3, 0.003);
    EXPECT_EQ(Drawn(window, false).size(), 2u);
    // The summary counts what is in view on opening, and says since when.
    EXPECT_EQ(window.VoltageStats().Count(), static_cast<long>(history.Size()));
    EXPECT_EQ(window.CoverageText(),
              "Summary since " +
                  QDateTime::fromMSecsSinceEpoch(history.At(0).timeMs).toString("HH:mm:ss"));
}

// The gap's start has scrolled past the left edge of the minute: the reading before it, out of
// view, is not joined to the first one after it.
TEST_F(TrendWindowTest, AGapAtTheLeftEdgeIsNotJoined) {
    AddRun(20, 65000, 2650);  // 85 s to 65 s ago
    AddRun(50, 0, 2700);      // then quiet for 15 s, then the last 50 s
    CTrendWindow window(history, '.');
    window.SetSpanIndex(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<std::vector<QPointF>> volts;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        volts = Drawn(window);
        return !volts.empty();
    }));
    ASSERT_EQ(volts.size(), 1u);
    EXPECT_GT(volts[0].front().x(), -50.5);  // x in seconds
    EXPECT_NEAR(volts[0].front().y(), 2.7, 0.003);
}

// The wall clock set back or forward while frames arrive (by hand, by NTP): the view goes on
// showing the last minute, neither blank nor broken nor drawn backwards, the summary counts every
// frame, and the clock times shown are the new wall time.
TEST(TrendWindowClock, AClockChangeNeitherHidesNorMovesTheReadings) {
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        std::chrono::milliseconds jump;
    } jumps[] = {
        {"back an hour", -1h},
        {"forward two hours", 2h},
        {"back a second", -1s},
        {"forward a second", 1s},
        {"back a fifth of a second", -200ms},
        {"left alone", 0ms},
    };
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.name);
        CSettableClock clock(std::chrono::system_clock::time_point(1798200000000ms));
        CTrendHistory history;
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                clock.Advance(205ms);
                const Stamp now = clock.Now();
                history.Add(WallMs(now), MonotonicMs(now), Reading(2650 + i % 3, 200));
            }
        };
        frames(300);  // a minute
        CTrendWindow window(history, '.', nullptr, clock);
        window.SetSpanIndex(0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.Refresh();
        const std::int64_t counted = window.VoltageStats().Count();
        clock.SetWall(clock.Now().wall + j.jump);
        for (int second = 1; second <= 30; ++second) {
            frames(5);
            window.Refresh();
            ASSERT_EQ(window.EmptyViewText(), "") << second << " s after";
            const std::vector<std::vector<QPointF>> volts = Drawn(window);
            ASSERT_EQ(volts.size(), 1u) << second << " s after";
            EXPECT_NEAR(volts[0].front().x(), -60.0, 0.5) << second << " s after";
            EXPECT_NEAR(volts[0].back().x(), 0.0, 0.01) << second << " s after";
            for (std::size_t k = 1; k < volts[0].size(); ++k) {
                ASSERT_GT(volts[0][k].x(), volts[0][k - 1].x()) << second << " s after";
            }
        }
        EXPECT_EQ(window.VoltageStats().Count(), counted + 150);
        window.SetPaused(true);
        EXPECT_EQ(window.PausedText(),
                  "Paused at " +
                      QDateTime::fromMSecsSinceEpoch(WallMs(clock.Now())).toString("HH:mm:ss") +
                      ": readings are still collected");
    }
}

// A full hour broken at every third frame by a quiet second and a half: what the window holds does
// not grow with the number of breaks.
TEST_F(TrendWindowTest, TheWindowsObjectsDoNotGrowWithTheGaps) {
    const auto objectsFor = [&](bool gaps) {
        WallHistory full;
        const auto count = static_cast<int>(kTrendHistoryCapacity);
        std::vector<std::int64_t> times(count);
        std::int64_t t = QDateTime::currentMSecsSinceEpoch();
        for (int i = count - 1; i >= 0; --i, t -= gaps && i % 3 == 0 ? 1500 : 205) {
            times[i] = t;
        }
        for (int i = 0; i < count; ++i) {
            full.Add(times[i], Reading(2650 + i % 7, 200 + i % 5));
        }
        CTrendWindow window(full, '.');
        window.SetSpanIndex(2);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.Refresh();
        EXPECT_GT(window.Chart().Traces().current.segments.size(), gaps ? 1000u : 0u);
        return window.findChildren<QObject*>().size();
    };
    EXPECT_EQ(objectsFor(true), objectsFor(false));
}

TEST_F(TrendWindowTest, TickLabelsUseTheDecimalSeparatorAndAFittingUnit) {
    AddRun(30, 0, 2650);  // 2.650 V to 2.652 V, 2.00 mA to 2.04 mA
    CTrendWindow window(history, ',');
    window.SetSpanIndex(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList volts;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        volts = AxisLabels(window, "voltage (V)");
        return !volts.isEmpty() && !Drawn(window).empty();
    }));
    const QStringList amperes = AxisLabels(window, "current (mA)");
    EXPECT_EQ(volts.size(), amperes.size());
    for (const QStringList& labels : {volts, amperes}) {
        const qsizetype decimals = labels.front().size() - labels.front().indexOf(',') - 1;
        for (const QString& label : labels) {
            EXPECT_TRUE(label.contains(',')) << label.toStdString();
            EXPECT_FALSE(label.contains('.')) << label.toStdString();
            EXPECT_EQ(label.size() - label.indexOf(',') - 1, decimals) << label.toStdString();
        }
    }
    // Round values about 2 mA, not 0.002 A.
    EXPECT_TRUE(amperes.front().startsWith("1,9") || amperes.front().startsWith("2,0"))
        << amperes.front().toStdString();
    EXPECT_EQ(AxisLabels(window, "time (s)").front(), "-60");
}

// Readings only from 20 minutes ago: the shorter views have nothing to draw and say so, over plain
// axes in the units themselves, and stop saying it once there is something.
TEST_F(TrendWindowTest, AViewWithNothingInItSaysSoOverPlainAxes) {
    AddRun(30, 1200000, 2650);  // ending 20 minutes ago
    CTrendWindow window(history, ',');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QStringList plain = {"0,00", "0,25", "0,50", "0,75", "1,00"};
    const struct {
        int span;
        const char* text;
    } views[] = {{0, "No readings in view"}, {2, ""}, {1, "No readings in view"}};
    for (const auto& v : views) {
        window.SetSpanIndex(v.span);
        EXPECT_EQ(window.EmptyViewText(), v.text) << v.span;
        EXPECT_EQ(AxisLabels(window, "voltage (V)") == plain, *v.text != '\0') << v.span;
        EXPECT_EQ(AxisLabels(window, "current (A)") == plain, *v.text != '\0') << v.span;
    }
    history.Add(QDateTime::currentMSecsSinceEpoch(), Reading(2650, 200));
    window.Refresh();
    EXPECT_EQ(window.EmptyViewText(), "");
    EXPECT_FALSE(AxisLabels(window, "current (mA)").isEmpty());
}

TEST_F(TrendWindowTest, ColoursFollowThePaletteWithContrastForBothLines) {
    AddRun(10, 0, 2650);
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char* name;
        QColor base;
        QColor text;
    } palettes[] = {
        {"dark", QColor(0x2d, 0x2d, 0x2d), QColor(0xee, 0xee, 0xee)},
        {"light", QColor(0xff, 0xff, 0xff), QColor(0x10, 0x10, 0x10)},
        {"dark blue", QColor(0x10, 0x20, 0x50), QColor(0xf0, 0xf0, 0xf0)},
    };
    for (const auto& p : palettes) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Base, p.base);
        palette.setColor(QPalette::Text, p.text);
        window.setPalette(palette);
        const ChartColors& chart = window.Chart().Colors();
        const struct {
            QColor background;
            QColor text;
            struct {
                QColor voltage;
                QColor current;
            } lines;
        } colors = {ToQColor(chart.background),
                    ToQColor(chart.text),
                    {ToQColor(chart.lines.voltage), ToQColor(chart.lines.current)}};
        EXPECT_EQ(colors.background, p.base) << p.name;
        EXPECT_EQ(colors.text, p.text) << p.name;
        // What the view paints: the background, the legend and time axis in the text colour, the
        // value axes and lines in theirs.
        const QImage shown = window.View()->grab().toImage();
        EXPECT_EQ(shown.pixel(1, 1), p.base.rgb()) << p.name;
        for (const QColor& color : {colors.text, colors.lines.voltage, colors.lines.current}) {
            EXPECT_GT(PixelsOf(shown, color), 100) << p.name << " " << color.name().toStdString();
        }
        EXPECT_GE(ContrastRatio(colors.lines.voltage, p.base), 4.5) << p.name;
        EXPECT_GE(ContrastRatio(colors.lines.current, p.base), 4.5) << p.name;
        EXPECT_NE(colors.lines.voltage, colors.lines.current) << p.name;
    }
}

TEST_F(TrendWindowTest, SummarySinceOpenOrResetAndPauseFreezesOnlyTheView) {
    AddRun(5, 2000, 1000);
    CTrendWindow window(history, ',');
    window.SetSpanIndex(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.SummaryText(0, 0), QString::number(history.Size()));
    // Reset starts the summary again, and the summary says so.
    window.ResetStats();
    EXPECT_EQ(window.SummaryText(0, 0), "0");
    EXPECT_TRUE(window.CoverageText().startsWith("Summary since Reset at "))
        << window.CoverageText().toStdString();
    EXPECT_EQ(Drawn(window).size(), 1u);  // the chart keeps what it shows
    // A second ago, after the run: what comes next is in view however soon the view is drawn.
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch() - 1000;
    history.Add(now, Reading(2658, 200));
    history.Add(now + 1, Reading(-5, 1234, 'C'));
    history.Add(now + 2, Reading(12345, 0, 'X'));  // no current value
    window.Refresh();
    EXPECT_EQ(window.VoltageStats().Count(), 3);
    EXPECT_EQ(window.CurrentStats().Count(), 2);
    // count, min, max, mean with the user's separator; (2.658 - 0.005 + 12.345) / 3
    EXPECT_EQ(window.SummaryText(0, 0), "3");
    EXPECT_EQ(window.SummaryText(0, 1), "-0,005");
    EXPECT_EQ(window.SummaryText(0, 2), "12,345");
    EXPECT_EQ(window.SummaryText(0, 3), "4,999");
    EXPECT_EQ(window.SummaryText(1, 1), "2,00");  // mA
    EXPECT_EQ(window.SummaryText(1, 2), "123,4");

    EXPECT_TRUE(window.PausedText().isEmpty());
    // At its narrowest, as beside the main window on a small screen: saying so widens nothing.
    window.resize(window.minimumSizeHint());
    QCoreApplication::processEvents();
    const int width = window.width();
    window.SetPaused(true);
    EXPECT_TRUE(window.PausedText().startsWith("Paused at ")) << window.PausedText().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), width);
    const auto before = Drawn(window);
    // Above everything before: drawn as a new maximum whichever column of the chart it falls in.
    for (int i = 0; i < 20; ++i) {
        history.Add(now + 10 + i, Reading(20000, 300));
    }
    window.Refresh();
    EXPECT_EQ(Drawn(window), before);
    EXPECT_EQ(window.SummaryText(0, 0), "3");      // the view, summary included, stands still
    EXPECT_EQ(window.VoltageStats().Count(), 23);  // while the counting goes on
    window.SetPaused(false);
    EXPECT_EQ(window.SummaryText(0, 0), "23");
    EXPECT_NE(Drawn(window), before);
    EXPECT_TRUE(window.PausedText().isEmpty());

    window.ResetStats();
    EXPECT_EQ(window.SummaryText(0, 0), "0");
    EXPECT_EQ(window.SummaryText(0, 1), "-");
    history.Add(now + 40, Reading(7, 1));
    window.Refresh();
    EXPECT_EQ(window.SummaryText(0, 0), "1");
    EXPECT_EQ(window.SummaryText(0, 3), "7");
}

// Each row in the unit its largest value reads best in, as the axes choose it, every digit the
// meter gave, the user's separator; a row with nothing counted keeps its title.
TEST_F(TrendWindowTest, SummaryReadsInTheUnitThatFitsItsValues) {
    const struct {
        const char* name;
        char separator;
        std::vector<MeterReading> readings;
        const char* rows[2][4];  // title, min, max, mean
    } cases[] = {
        {"volts and milliamperes",
         ',',
         {Reading(2650, 194), Reading(2700, 206)},
         {{"Voltage (V)", "2,650", "2,700", "2,675"}, {"Current (mA)", "1,94", "2,06", "2,00"}}},
        // The mean at the finest step seen, truncated: (0.00200 + 0.1234) / 2 A.
        {"millivolts, two current ranges",
         '.',
         {Reading(650, 200), Reading(-5, 1234, 'C')},
         {{"Voltage (mV)", "-5", "650", "322"}, {"Current (mA)", "2.00", "123.4", "62.70"}}},
        {"amperes on the high input",
         ',',
         {Reading(12000, 500, 'C', true), Reading(12000, 1500, 'D', true)},
         {{"Voltage (V)", "12,000", "12,000", "12,000"},
          {"Current (A)", "0,500", "1,500", "1,000"}}},
        {"one volt is volts",
         ',',
         {Reading(999, 0), Reading(1000, 0)},
         {{"Voltage (V)", "0,999", "1,000", "0,999"}, {"Current (mA)", "0,00", "0,00", "0,00"}}},
        {"no current value",
         ',',
         {Reading(650, 0, 'X')},
         {{"Voltage (mV)", "650", "650", "650"}, {"Current (A)", "-", "-", "-"}}},
    };
    for (const auto& c : cases) {
        WallHistory readings;
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        for (std::size_t i = 0; i < c.readings.size(); ++i) {
            readings.Add(now - 1000 + static_cast<std::int64_t>(i), c.readings[i]);
        }
        CTrendWindow window(readings, c.separator);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.Refresh();
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(window.SummaryTitle(row), c.rows[row][0]) << c.name;
            for (int column = 1; column < 4; ++column) {
                EXPECT_EQ(window.SummaryText(row, column), c.rows[row][column])
                    << c.name << " row " << row << " column " << column;
            }
        }
    }
}

TEST_F(TrendWindowTest, SavesTheImageAndExportsTheHistory) {
    const std::int64_t start =
        QDateTime::fromString("2026-12-22T10:15:03.123Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
    const auto local = [start](int ms) {
        return QDateTime::fromMSecsSinceEpoch(start + ms)
            .toString("yyyy-MM-dd HH:mm:ss.zzz")
            .toStdString();
    };
    history.Add(start, Reading(2658, 200));
    history.Add(start + 205, Reading(26, 1000, 'C'));
    history.Add(start + 410, Reading(126250, 0, 'X'));
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(520, 400);
    QTemporaryDir dir;
    ASSERT_EQ(window.SaveImage(dir.filePath("trend.png")).toStdString(), "");
    const QImage image(dir.filePath("trend.png"));
    EXPECT_EQ(image.size(), kTrendImageSize);  // whatever the window's size

    // The range in view: the last 10 minutes hold none of these readings, everything kept all.
    ASSERT_EQ(window.ExportCsv(dir.filePath("none.csv")).toStdString(), "");
    QFile none(dir.filePath("none.csv"));
    ASSERT_TRUE(none.open(QIODevice::ReadOnly));
    EXPECT_EQ(none.readAll().count('\n'), 1);  // the header alone
    window.SetSpanIndex(5);
    ASSERT_EQ(window.ExportCsv(dir.filePath("trend.csv")).toStdString(), "");
    QFile csv(dir.filePath("trend.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Each row in UTC and local time; the power apparent, as the currents alternate: 2.658 V x
    // 2.00 mA, 26 mV x 0.1 A. Each holds for 205 ms: 0.002 A and 0.1 A make 20.91 A ms,
    // 0.005316 VA and 0.0026 VA 1.62278 VA ms.
    EXPECT_EQ(csv.readAll().toStdString(),
              "time_utc,time_local,voltage_V,current_A,voltage_mark,current_mark,voltage_range,"
              "current_range,input,power_W,power_VA,charge_Ah,energy_Wh,energy_VAh\n"
              "2026-12-22T10:15:03.123Z," +
                  local(0) +
                  ",2.658,0.00200,+,~,C,A,low,,0.00531600,0,0,0\n"
                  "2026-12-22T10:15:03.328Z," +
                  local(205) +
                  ",0.026,0.1000,+,~,C,C,low,,0.0026000,1.138888889e-07,0,3.027166667e-07\n"
                  "2026-12-22T10:15:03.533Z," +
                  local(410) + ",126.250,,+,~,C,X,low,,,5.808333333e-06,0,4.507722222e-07\n");
    EXPECT_EQ(window.ExportCsv(dir.filePath("no/such/folder/trend.csv")).toStdString(),
              "No such file or directory");
    EXPECT_EQ(window.SaveImage(dir.filePath("no/such/folder/trend.png")).toStdString(),
              "No such file or directory");
}

// What the main window shows as "-27 mV" the chart, the summary and Export CSV show as a negative
// number; an alternating reading stays its RMS value, and its mark says so.
TEST_F(TrendWindowTest, ASteadyNegativeReadingIsNegativeInTheChartTheSummaryAndTheCsv) {
    const struct {
        const char* name;
        char voltageMark;
        char currentMark;
        char currentLetter;
        double volts;               // drawn
        double amperes;             // drawn; NaN: none
        const char* summary[2][3];  // min, max, mean in the row's unit
        const char* csv;            // the row after its time
    } cases[] = {
        {"steady positive",
         '+',
         '+',
         'A',
         0.027,
         0.002,
         {{"27", "27", "27"}, {"2.00", "2.00", "2.00"}},
         ",0.027,0.00200,+,+,C,A,low,0.00005400,,0,0,0"},
        {"steady negative",
         '-',
         '-',
         'A',
         -0.027,
         -0.002,
         {{"-27", "-27", "-27"}, {"-2.00", "-2.00", "-2.00"}},
         ",-0.027,-0.00200,-,-,C,A,low,0.00005400,,0,0,0"},
        {"alternating",
         '~',
         '~',
         'A',
         0.027,
         0.002,
         {{"27", "27", "27"}, {"2.00", "2.00", "2.00"}},
         ",0.027,0.00200,~,~,C,A,low,,0.00005400,0,0,0"},
        {"no current value",
         '-',
         '-',
         'X',
         -0.027,
         std::nan(""),
         {{"-27", "-27", "-27"}, {"-", "-", "-"}},
         ",-0.027,,-,-,C,X,low,,,0,0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WallHistory readings;
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < 3; ++i) {
            MeterReading r = Reading(27, 200, c.currentLetter);
            r.voltageMark = c.voltageMark;
            r.currentMark = c.currentMark;
            readings.Add(now - 1000 + std::int64_t{205} * i, r);
        }
        CTrendWindow window(readings, '.');
        window.SetSpanIndex(0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.Refresh();
        const TrendTraces& traces = window.Chart().Traces();
        ASSERT_TRUE(traces.voltage.any);
        EXPECT_DOUBLE_EQ(traces.voltage.low, c.volts);
        EXPECT_DOUBLE_EQ(traces.voltage.high, c.volts);
        for (const auto& run : Drawn(window)) {
            for (const QPointF& p : run) {
                EXPECT_DOUBLE_EQ(p.y(), c.volts);
            }
        }
        EXPECT_EQ(traces.current.any, !std::isnan(c.amperes));
        if (traces.current.any) {
            EXPECT_DOUBLE_EQ(traces.current.low, c.amperes);
            EXPECT_DOUBLE_EQ(traces.current.high, c.amperes);
        }
        // The value axis reaches below zero for a negative reading.
        EXPECT_LE(window.Chart().VoltageScale().low, c.volts);
        EXPECT_GE(window.Chart().VoltageScale().high, c.volts);
        for (int row = 0; row < 2; ++row) {
            for (int column = 1; column < 4; ++column) {
                EXPECT_EQ(window.SummaryText(row, column), c.summary[row][column - 1])
                    << "row " << row << " column " << column;
            }
        }
        QTemporaryDir dir;
        ASSERT_EQ(window.ExportCsv(dir.filePath("trend.csv")).toStdString(), "");
        QFile csv(dir.filePath("trend.csv"));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = csv.readAll().split('\n');
        ASSERT_GE(rows.size(), 2);
        // After the two times.
        EXPECT_EQ(rows[1].mid(rows[1].indexOf(',', rows[1].indexOf(',') + 1)).toStdString(), c.csv);
    }
}

// The file size limit of this process (ulimit -f) while it lives, with SIGXFSZ ignored as the
// programs do: a write past it fails as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

// A target that a save or an export cannot write: it must stay as it was, and the reason is told.
struct KeptTargetCase {
    const char* name;
    // Makes the target; false when this machine does not let the test make it.
    std::function<bool(const QByteArray& path)> make;
    bool sizeLimited;
    const char* reason;
};

void PrintTo(const KeptTargetCase& c, std::ostream* out) {
    *out << c.name;
}

const char kOldContent[] = "what the user had\n";

const KeptTargetCase kKeptTargets[] = {
    // As when the disk is full: the new file does not fit.
    {"OldFilePastTheSizeLimit",
     [](const QByteArray& path) {
         QFile old(QFile::decodeName(path));
         return old.open(QIODevice::WriteOnly) && old.write(kOldContent) == sizeof kOldContent - 1;
     },
     true, "File too large"},
    {"NamedPipeWithoutReader",
     [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }, false,
     "Is a named pipe without a reader"},
    // The numbers of /dev/full; making a node needs root.
    {"DeviceNode",
     [](const QByteArray& path) {
         return ::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
     },
     false, "No space left on device"},
};

// The kind of file at `path` and, for a regular one, its content.
std::string Kept(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        return "nothing";
    }
    QFile file(QFile::decodeName(path));
    return std::to_string(info.st_mode & S_IFMT) + ": " +
           (S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly) ? file.readAll().toStdString()
                                                                    : std::string());
}

class KeptTargetTest : public TrendWindowTest,
                       public ::testing::WithParamInterface<KeptTargetCase> {};

TEST_P(KeptTargetTest, ASaveOrExportThatFailsLeavesTheTargetAsItWasAndSaysWhy) {
    history.Add(QDateTime::currentMSecsSinceEpoch(), Reading(2658, 200));
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const TestProfile profile;
    const QString path = profile.WorkFile(QStringLiteral("target"));
    const QByteArray name = QFile::encodeName(path);
    if (!GetParam().make(name)) {
        GTEST_SKIP() << "cannot make it here: " << std::strerror(errno) << " (a node needs root)";
    }
    const std::string before = Kept(name);
    const std::function<QString()> writes[] = {
        [&] { return window.SaveImage(path); },
        [&] { return window.ExportCsv(path); },
    };
    for (const auto& write : writes) {
        QString reason;
        {
            std::optional<FileSizeLimit> limit;
            if (GetParam().sizeLimited) {
                limit.emplace(sizeof kOldContent);
            }
            reason = write();
        }
        EXPECT_EQ(reason.toStdString(), GetParam().reason);
        EXPECT_EQ(Kept(name), before);
        EXPECT_EQ(profile.WorkDirListing(), "target") << "a temporary file was left";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, KeptTargetTest, ::testing::ValuesIn(kKeptTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// Export CSV as a user does it, onto a named pipe that nobody reads: the window does not wait for
// a reader, the warning names the file and the reason, and the pipe stays a pipe.
TEST_F(TrendWindowTest, ExportOntoAPipeWithoutAReaderWarnsWithTheReason) {
    history.Add(QDateTime::currentMSecsSinceEpoch(), Reading(2658, 200));
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const TestProfile profile;
    const QString path = profile.WorkFile(QStringLiteral("trend.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    WhenModal([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        return files != nullptr && AnswerFileDialog(*files, path);
    });
    // The dialog asks whether to replace the pipe, from within its own answer.
    WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || !box->text().contains(QLatin1String("already exists"))) {
            return false;
        }
        box->button(QMessageBox::Yes)->click();
        return true;
    });
    QString warning;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || box->text().contains(QLatin1String("already exists"))) {
            return false;
        }
        warning = box->text();
        box->accept();
        return true;
    });
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Export CSV...")) {
            button->click();
        }
    }
    EXPECT_EQ(warning,
              QStringLiteral("Could not write %1: Is a named pipe without a reader.").arg(path));
    EXPECT_EQ(Kept(QFile::encodeName(path)), std::to_string(S_IFIFO) + ": ");
}

// Save image as a user does it: the dialog offers a dated name, and the window notes what it wrote.
TEST_F(TrendWindowTest, SaveImageOffersADatedNameAndNotesWhatItWrote) {
    AddRun(10, 0, 2650);
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const TestProfile profile;
    const QString path = profile.WorkFile(QStringLiteral("bench.png"));
    QString offered;
    WhenModal([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        if (files == nullptr) {
            return false;
        }
        if (offered.isEmpty()) {
            offered = files->selectedFiles().value(0);
        }
        return AnswerFileDialog(*files, path);
    });
    EXPECT_TRUE(window.NoteText().isEmpty());
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Save image...")) {
            button->click();
        }
    }
    EXPECT_TRUE(QFileInfo(offered).fileName().startsWith(
        "trend-" + QDateTime::currentDateTime().toString("yyyy-MM-dd-")))
        << offered.toStdString();
    EXPECT_TRUE(offered.endsWith(".png")) << offered.toStdString();
    EXPECT_EQ(window.NoteText(), "Saved bench.png");
    EXPECT_EQ(QImage(path).size(), kTrendImageSize);
}

TEST(TrendImage, TitleClockTimesAndFileNamesSayWhen) {
    const auto at = [](const char* text) {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toMSecsSinceEpoch();
    };
    EXPECT_EQ(TrendImageTitle(at("2026-12-24T16:29:02"), at("2026-12-24T16:39:02")),
              "TolvexUSB trend, 2026-12-24 16:29:02 to 16:39:02");
    EXPECT_EQ(TrendImageTitle(at("2026-12-24T23:30:00"), at("2026-12-25T00:30:00")),
              "TolvexUSB trend, 2026-12-24 23:30:00 to 2026-12-25 00:30:00");
    EXPECT_EQ(CTrendWindow::DefaultFileName(at("2026-12-24T16:39:45"), "png"),
              "trend-2026-12-24-1639.png");
    EXPECT_EQ(CTrendWindow::DefaultFileName(at("2026-01-02T03:04:05"), "csv"),
              "trend-2026-01-02-0304.csv");

    const struct {
        const char* begin;
        const char* end;
        std::vector<std::string> labels;
        double firstAt;  // seconds from the left edge
    } axes[] = {
        {"2026-12-24T16:29:02",
         "2026-12-24T16:39:02",
         {"16:30", "16:32", "16:34", "16:36", "16:38"},
         58},
        {"2026-12-24T16:38:02",
         "2026-12-24T16:39:02",
         {"16:38:10", "16:38:20", "16:38:30", "16:38:40", "16:38:50", "16:39:00"},
         8},
        {"2026-12-24T15:39:02",
         "2026-12-24T16:39:02",
         {"15:40", "15:50", "16:00", "16:10", "16:20", "16:30"},
         58},
    };
    for (const auto& a : axes) {
        const AxisScale scale = ClockTimeAxis(at(a.begin), at(a.end));
        std::vector<std::string> labels;
        for (const AxisTick& tick : scale.ticks) {
            labels.push_back(tick.label);
        }
        EXPECT_EQ(labels, a.labels) << a.begin;
        EXPECT_DOUBLE_EQ(scale.ticks.front().value, a.firstAt) << a.begin;
        EXPECT_DOUBLE_EQ(scale.high, static_cast<double>(at(a.end) - at(a.begin)) / 1000);
    }
}

TEST_F(TrendWindowTest, EscapeClosesIt) {
    CTrendWindow window(history, '.');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace

namespace {

// Low input, current range 'D': the current counts 0.1 mA.
MeterReading SteadyReading(std::int32_t millivolts, char voltageMark, std::int32_t current,
                           char currentMark) {
    MeterReading r = Reading(millivolts, current, 'D');
    r.voltageMark = voltageMark;
    r.currentMark = currentMark;
    return r;
}

}  // namespace

// Switched on, power is a third trace with its own axis in W, or in W and VA where the view holds
// both; the summary has its min, max and mean, and the charge and energy they add up to, never
// across a gap.
TEST_F(TrendWindowTest, PowerIsATraceOfItsOwnAndTheSummaryAddsItUp) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // 10 V at 1 A for two seconds, a gap of three, then 12 V with 0.5 A flowing back for one.
    for (const std::int64_t ago : {9000, 8000, 7000}) {
        history.Add(now - ago, SteadyReading(10000, '+', 10000, '+'));
    }
    for (const std::int64_t ago : {4000, 3000}) {
        history.Add(now - ago, SteadyReading(12000, '+', 5000, '-'));
    }
    CTrendWindow window(history, ',');
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Refresh();
    EXPECT_TRUE(window.Chart().Traces().power.segments.empty());
    EXPECT_FALSE(window.Chart().PowerShown());

    window.SetPowerShown(true);
    const TrendTraces& traces = window.Chart().Traces();
    ASSERT_TRUE(traces.power.any);
    EXPECT_DOUBLE_EQ(traces.power.low, -6.0);
    EXPECT_DOUBLE_EQ(traces.power.high, 10.0);
    EXPECT_EQ(traces.power.segments.size(), 2u);  // broken at the gap
    EXPECT_EQ(window.Chart().PowerScale().title, "power (W)");
    // Its ticks lie on the grid of the other two.
    EXPECT_EQ(window.Chart().PowerScale().ticks.size(), window.Chart().VoltageScale().ticks.size());
    EXPECT_LE(window.Chart().PowerScale().low, -6.0);
    EXPECT_GE(window.Chart().PowerScale().high, 10.0);

    EXPECT_EQ(window.SummaryTitle(2), "Power (W)");
    EXPECT_EQ(window.SummaryText(2, 0), "5");
    EXPECT_EQ(window.SummaryText(2, 1), "-6,0000000");
    EXPECT_EQ(window.SummaryText(2, 2), "10,0000000");
    EXPECT_EQ(window.SummaryText(2, 3), "3,6000000");  // (30 - 12) / 5
    // 1 A for 2000 ms and -0.5 A for 1000 ms: 1500 A ms; 10 W and -6 W: 14000 W ms.
    EXPECT_EQ(window.TotalsText().toStdString(), "Charge 0,417 mAh, energy 3,889 mWh over 3 s");

    // An alternating reading is apparent power: the axis says both units, the energy apart.
    history.Add(now - 2000, SteadyReading(10000, '~', 10000, '~'));
    history.Add(now - 1000, SteadyReading(10000, '~', 10000, '~'));
    window.Refresh();
    EXPECT_EQ(window.Chart().PowerScale().title, "power (W, VA)");
    EXPECT_TRUE(window.TotalsText().contains(" and 2,778 mVAh over "))
        << window.TotalsText().toStdString();

    window.SetPowerShown(false);
    EXPECT_TRUE(window.Chart().Traces().power.segments.empty());
}
