// SPDX-License-Identifier: MIT
// The trend window over a store that two meters write, made as a user makes one: each meter's
// capture imported under its name, alarms written as the logger writes them. Which meter it shows,
// a second one on the same time axis, and whose alarms it draws.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <fstream>
#include <string>

#include "history/history_store.h"
#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"
#include "tools/frame_encoder.h"
#include "trend/chart_colors.h"
#include "trend/meter_bar.h"
#include "trend/trend_chart.h"
#include "trend/trend_history.h"
#include "trend/trend_view.h"
#include "trend/trend_window.h"

namespace {

constexpr int kFrames = 600;  // about two minutes at the meter's pace
constexpr std::int64_t kFrameMs = 394 * 1000 / 1920;
constexpr std::int64_t kRunMs = kFrames * 394 * 1000 / 1920;
constexpr int kLastTenMinutes = 1;
constexpr int kLastDay = 3;
constexpr std::int64_t kDayMs = 86400000;

// `kFrames` frames of a steady `millivolts` and `milliamperes` (high input).
std::string Capture(const TestProfile& profile, const std::string& name, int millivolts,
                    int milliamperes) {
    std::string path = profile.WorkFile(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kFrames; ++i) {
        FrameTarget target;
        target.voltage = {'D', millivolts, SignalKind::kSteadyPositive};
        target.current = {'C', milliamperes, SignalKind::kSteadyPositive};
        target.highCurrent = true;
        const EncodedFrame encoded = EncodeFrame(target);
        out.put(static_cast<char>(kSyncByte));
        out.write(reinterpret_cast<const char*>(encoded.frame.data()), kFrameSize);
    }
    return path;
}

// tolvexusb-decode --history STORE --meter NAME --start TIME CAPTURE.
void Import(const std::string& store, const std::string& meter, std::int64_t startMs,
            const std::string& capture) {
    const QString start =
        QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).toString(Qt::ISODateWithMs);
    ChildProgram tool(QString::fromLatin1(DECODE_TOOL),
                      {QStringLiteral("--history"), QString::fromStdString(store),
                       QStringLiteral("--meter"), QString::fromStdString(meter),
                       QStringLiteral("--start"), start, QString::fromStdString(capture)});
    ASSERT_EQ(tool.Wait(), 0) << tool.ErrorOutput();
}

// A voltage alarm of `meter` that rose at `riseMs` and cleared at `clearMs`, as a watch of the
// meter on `device` writes it.
void WriteAlarm(const std::string& store, const MeterIdentity& meter, double limit,
                std::int64_t riseMs, std::int64_t clearMs) {
    CHistoryStore writer;
    ASSERT_TRUE(writer.Open(store).ok());
    HistoryBatch batch;
    batch.meter = meter;
    batch.alarms = {{riseMs, riseMs, "rise", "voltage", "high", limit, limit + 0.5, "V"},
                    {clearMs, clearMs, "clear", "voltage", "high", limit, limit - 0.5, "V"}};
    ASSERT_TRUE(writer.Write({batch}).ok());
}

std::vector<std::string> Items(const QComboBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i) {
        items.push_back(list.itemText(i).toStdString());
    }
    return items;
}

// The list's entry `text`, chosen as the user does.
void Choose(QComboBox& list, const QString& text) {
    const int index = list.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list.setCurrentIndex(index);
    emit list.activated(index);
}

// The first number in `text` after `word`.
double NumberAfter(const QString& text, const QString& word) {
    const QRegularExpressionMatch match =
        QRegularExpression(word + QStringLiteral(" (-?[0-9.]+)")).match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

int PixelsOf(const QImage& image, const ChartColor& color) {
    int count = 0;
    const QRgb wanted = qRgb(color.red, color.green, color.blue);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == wanted ? 1 : 0;
        }
    }
    return count;
}

class TrendMeterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        now = QDateTime::currentMSecsSinceEpoch();
        start = now - kRunMs;
        // The first meter in the store is not the window's own: the own one is listed first all
        // the same.
        Import(store, "bench", start, Capture(profile, "bench.bin", 12000, 500));
        Import(store, "load", start, Capture(profile, "load.bin", 5000, 300));
    }

    // A window whose own meter is "load", on another device than the import's: a meter is its
    // name.
    void Open(CTrendWindow& window) {
        window.SetOwnMeter([] { return MeterIdentity{"load", "/dev/ttyUSB1"}; });
        ASSERT_EQ(window.SetHistory(QString::fromStdString(store)).toStdString(), "");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.Refresh();
    }

    TestProfile profile;
    std::string store = profile.WorkFile(QStringLiteral("two.sqlite")).toStdString();
    std::int64_t now = 0;
    std::int64_t start = 0;
    CTrendHistory history;
};

TEST_F(TrendMeterTest, TheChoiceListsTheOwnMeterFirstAndEachShowsOnlyItsReadings) {
    CTrendWindow window(history, '.');
    window.SetSpanIndex(kLastDay);
    Open(window);
    CTrendMeterBar& bar = *window.MeterBar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(Items(*bar.MeterList()), (std::vector<std::string>{"load", "bench"}));
    EXPECT_EQ(bar.MeterList()->currentText(), QStringLiteral("load"));

    // Each meter's voltage alone, on the axis of its own values.
    struct Case {
        const char* meter;
        double volts;
        double amperes;
    };
    for (const Case& c :
         {Case{"bench", 12.0, 0.5}, Case{"load", 5.0, 0.3}, Case{"bench", 12, 0.5}}) {
        SCOPED_TRACE(c.meter);
        Choose(*bar.MeterList(), QString::fromLatin1(c.meter));
        const TrendTraces& traces = window.Chart().Traces();
        ASSERT_TRUE(traces.voltage.any);
        EXPECT_DOUBLE_EQ(traces.voltage.low, c.volts);
        EXPECT_DOUBLE_EQ(traces.voltage.high, c.volts);
        EXPECT_DOUBLE_EQ(traces.current.low, c.amperes);
        EXPECT_DOUBLE_EQ(traces.current.high, c.amperes);
        EXPECT_FALSE(traces.compared.has_value());
    }

    // Export CSV writes the meter shown, and no other.
    const QString csv = profile.WorkFile(QStringLiteral("bench.csv"));
    ASSERT_EQ(window.ExportCsv(csv).toStdString(), "");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), kFrames + 1);  // and the header
    for (qsizetype i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].split(',').value(2), QStringLiteral("12.000")) << rows[i].toStdString();
    }

    // Another meter is read from the store at a short span too, and its summary, power and energy
    // are its own: its readings of the last ten minutes.
    window.SetSpanIndex(kLastTenMinutes);
    Choose(*bar.MeterList(), QStringLiteral("bench"));
    EXPECT_TRUE(window.Model().FromStore());
    ASSERT_TRUE(window.Chart().Traces().voltage.any);
    EXPECT_DOUBLE_EQ(window.Chart().Traces().voltage.high, 12.0);
    EXPECT_EQ(window.SummaryText(0, 0), QString::number(kFrames));
    EXPECT_EQ(window.SummaryText(0, 3), QStringLiteral("12.000"));
    EXPECT_EQ(window.SummaryText(2, 3), QStringLiteral("6.000000"));  // 12 V at 0.5 A
    EXPECT_TRUE(window.CoverageText().startsWith(QStringLiteral("Summary of bench since ")))
        << window.CoverageText().toStdString();
    // I times t: 0.5 A over the run, in mAh.
    const double runHours = static_cast<double>((kFrames - 1) * kFrameMs) / 3600000.0;
    EXPECT_NEAR(NumberAfter(window.TotalsText(), QStringLiteral("Charge")), 500 * runHours, 0.2)
        << window.TotalsText().toStdString();

    Choose(*bar.MeterList(), QStringLiteral("load"));
    EXPECT_FALSE(window.Model().FromStore());  // the window's own: its kept hour
    Choose(*bar.MeterList(), QStringLiteral("bench"));
    Choose(*bar.ComparedList(), QStringLiteral("load"));
    EXPECT_EQ(window.SummaryText(0, 3), QStringLiteral("12.000"));  // the second adds none
}

TEST_F(TrendMeterTest, TheWindowsOwnMeterStaysLiveFromItsKeptHour) {
    // What the window itself read in the last 20 seconds, which the store does not have.
    CTrendHistory live;
    const Stamp stamp = SystemClock().Now();
    for (int i = 0; i < 100; ++i) {
        MeterReading reading;
        reading.voltageLetter = 'D';
        reading.voltage = 7000;
        reading.highCurrent = true;
        reading.currentLetter = 'C';
        reading.current = 100;
        reading.currentKnown = true;
        live.Add(WallMs(stamp) - (99 - i) * kFrameMs, MonotonicMs(stamp) - (99 - i) * kFrameMs,
                 reading);
    }
    CTrendWindow window(live, '.');
    window.SetSpanIndex(0);  // the last minute
    Open(window);
    CTrendMeterBar& bar = *window.MeterBar();
    const auto shownVolts = [&] {
        window.Refresh();
        return window.Chart().Traces().voltage.any ? window.Chart().Traces().voltage.high : -1.0;
    };
    EXPECT_DOUBLE_EQ(shownVolts(), 7.0);
    Choose(*bar.MeterList(), QStringLiteral("bench"));
    EXPECT_DOUBLE_EQ(shownVolts(), 12.0);
    Choose(*bar.MeterList(), QStringLiteral("load"));
    EXPECT_DOUBLE_EQ(shownVolts(), 7.0);
    EXPECT_EQ(window.SummaryText(0, 0), QStringLiteral("100"));
}

TEST_F(TrendMeterTest, TwoMetersAtOnceShareTheTimeAxisEachNamed) {
    CTrendWindow window(history, '.');
    window.SetSpanIndex(kLastDay);
    Open(window);
    CTrendMeterBar& bar = *window.MeterBar();
    // The meter shown is not offered as its own second.
    EXPECT_EQ(Items(*bar.ComparedList()), (std::vector<std::string>{"No second meter", "bench"}));
    ASSERT_EQ(window.SaveImage(profile.WorkFile("alone.png")).toStdString(), "");
    const QImage alone(profile.WorkFile("alone.png"));
    Choose(*bar.ComparedList(), QStringLiteral("bench"));

    const CTrendChart& chart = window.Chart();
    const TrendTraces& traces = chart.Traces();
    ASSERT_TRUE(traces.compared.has_value());
    EXPECT_EQ(traces.compared->shownName, "load");
    EXPECT_EQ(traces.compared->name, "bench");
    EXPECT_DOUBLE_EQ(traces.voltage.high, 5.0);
    EXPECT_DOUBLE_EQ(traces.compared->voltage.low, 12.0);
    EXPECT_DOUBLE_EQ(traces.compared->current.high, 0.5);
    // One voltage axis and one current axis for both.
    EXPECT_LE(chart.VoltageScale().low, 5.0);
    EXPECT_GE(chart.VoltageScale().high, 12.0);
    EXPECT_GE(chart.CurrentScale().high, 0.5);
    EXPECT_LE(chart.CurrentScale().low, 0.3);
    // Runs that began together begin at the same place on the time axis.
    ASSERT_FALSE(traces.voltage.segments.empty());
    ASSERT_FALSE(traces.compared->voltage.segments.empty());
    const double columnHours = 24.0 / (window.View()->PlotArea().width() / 2);
    EXPECT_NEAR(traces.voltage.segments.front().columns.front().x,
                traces.compared->voltage.segments.front().columns.front().x, 1.5 * columnHours);
    EXPECT_NEAR(traces.compared->voltage.segments.back().columns.back().x, 0, 1.5 * columnHours);

    // The readout names each meter beside its values.
    const double share = 1.0 - static_cast<double>(kRunMs) / 2 / kDayMs;
    const std::string readout = window.Model().CursorText(share);
    EXPECT_NE(readout.find("   load   5.000 V   0.300 A   bench   12.000 V   0.500 A"),
              std::string::npos)
        << readout;

    // The second meter's colours are in the image as saved, where they were not before.
    const QString path = profile.WorkFile("both.png");
    ASSERT_EQ(window.SaveImage(path).toStdString(), "");
    const ChartColors colors = ChartColorsFor(window.palette());
    EXPECT_GT(PixelsOf(QImage(path), colors.lines.comparedVoltage), 0);
    EXPECT_GT(PixelsOf(QImage(path), colors.lines.comparedCurrent), 0);
    ASSERT_FALSE(alone.isNull());
    EXPECT_EQ(PixelsOf(alone, colors.lines.comparedVoltage), 0);

    // Choosing the second meter as the first drops the second.
    Choose(*bar.MeterList(), QStringLiteral("bench"));
    EXPECT_FALSE(chart.Traces().compared.has_value());
    EXPECT_EQ(Items(*bar.ComparedList()), (std::vector<std::string>{"No second meter", "load"}));
}

TEST_F(TrendMeterTest, AMetersAlarmsAreItsOwn) {
    // Each meter's alarm at a time of its own, "load"'s on another device than its readings.
    WriteAlarm(store, {"bench", "/dev/ttyUSB0"}, 11.5, now - 100000, now - 90000);
    WriteAlarm(store, {"load", "/dev/ttyUSB7"}, 4.5, now - 60000, now - 30000);
    CTrendWindow window(history, '.');
    window.SetSpanIndex(kLastDay);
    Open(window);
    CTrendMeterBar& bar = *window.MeterBar();
    QPushButton* acknowledge = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Acknowledge")) {
            acknowledge = button;
        }
    }
    ASSERT_NE(acknowledge, nullptr);

    Choose(*bar.MeterList(), QStringLiteral("bench"));
    const ChartAlarms& marks = window.Chart().Alarms();
    ASSERT_EQ(marks.limits.size(), 1u);
    EXPECT_EQ(marks.limits[0].channel, 0);
    EXPECT_DOUBLE_EQ(marks.limits[0].value, 11.5);
    ASSERT_EQ(marks.shades.size(), 1u);
    // Hours back from the right edge, the present as last drawn.
    constexpr double kHourMs = 3600000.0;
    const std::int64_t edge = window.Model().RangeInView().endMs;
    EXPECT_NEAR(marks.shades[0].begin, static_cast<double>(now - 100000 - edge) / kHourMs, 1e-4);
    EXPECT_NEAR(marks.shades[0].end, static_cast<double>(now - 90000 - edge) / kHourMs, 1e-4);
    // Whoever watches that meter acknowledges its alarms, not this window.
    EXPECT_FALSE(acknowledge->isVisible());

    // The own meter's alarms are the window's watch's, which has none here: the store's "load"
    // alarm is not drawn twice, nor "bench"'s at all.
    Choose(*bar.MeterList(), QStringLiteral("load"));
    EXPECT_TRUE(window.Chart().Alarms().shades.empty());
    EXPECT_TRUE(window.Chart().Alarms().limits.empty());
    // A second meter's alarms are not the first one's.
    Choose(*bar.ComparedList(), QStringLiteral("bench"));
    EXPECT_TRUE(window.Chart().Alarms().shades.empty());

    // Paused, the view that stands still gets the meter's alarms with its readings.
    window.SetPaused(true);
    Choose(*bar.MeterList(), QStringLiteral("bench"));
    EXPECT_EQ(window.Chart().Alarms().shades.size(), 1u);
    EXPECT_DOUBLE_EQ(window.Chart().Traces().voltage.high, 12.0);
}

TEST_F(TrendMeterTest, AMeterThatStartsLoggingLaterIsOfferedWhenTheListOpens) {
    CTrendWindow window(history, '.');
    window.SetSpanIndex(kLastDay);
    Open(window);
    CTrendMeterBar& bar = *window.MeterBar();
    Choose(*bar.MeterList(), QStringLiteral("bench"));
    WriteAlarm(store, {"heater", "/dev/ttyUSB2"}, 30, now - 1000, now - 500);
    bar.MeterList()->showPopup();
    bar.MeterList()->hidePopup();
    EXPECT_EQ(Items(*bar.MeterList()), (std::vector<std::string>{"load", "bench", "heater"}));
    // What was chosen stays chosen.
    EXPECT_EQ(bar.MeterList()->currentText(), QStringLiteral("bench"));
    EXPECT_DOUBLE_EQ(window.Chart().Traces().voltage.high, 12.0);
}

TEST(TrendMeterBar, AStoreOfOneMeterOffersNoChoice) {
    TestProfile profile;
    const std::string store = profile.WorkFile(QStringLiteral("one.sqlite")).toStdString();
    Import(store, "bench", QDateTime::currentMSecsSinceEpoch() - kRunMs,
           Capture(profile, "bench.bin", 12000, 500));
    CTrendHistory history;
    CTrendWindow window(history, '.');
    window.SetOwnMeter([] { return MeterIdentity{"bench", "/dev/ttyUSB0"}; });
    ASSERT_EQ(window.SetHistory(QString::fromStdString(store)).toStdString(), "");
    window.SetSpanIndex(kLastDay);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Refresh();
    EXPECT_FALSE(window.MeterBar()->isVisible());
    // No meter named: the last day's summary is that of the view.
    EXPECT_TRUE(window.CoverageText().startsWith(QStringLiteral("Summary of the view, ")))
        << window.CoverageText().toStdString();
    EXPECT_DOUBLE_EQ(window.Chart().Traces().voltage.high, 12.0);
}

}  // namespace
