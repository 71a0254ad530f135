// SPDX-License-Identifier: MIT
// tolvexusb-decode --history FILE --plot OUT.png on real stores: the traces lie where the
// readings are, whether drawn from the readings, the minute summaries or the hour summaries.

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "tests/support/child_program.h"
#include "trend/chart_painter.h"
#include "trend/trend_plot.h"

namespace {

constexpr std::int64_t kStart = 1'798'848'000'000;  // 2027-01-02T00:00:00Z
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kDay = 86'400'000;

struct PlotRun {
    int status;
    std::string err;
};

PlotRun Decode(const QStringList& arguments) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), QString());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    ChildProgram tool(QStringLiteral(DECODE_TOOL), arguments, env);
    return {tool.Wait(60000), tool.ErrorOutput()};
}

MeterReading Reading(std::int32_t millivolts, std::int32_t milliamperes, char currentMark = '+') {
    MeterReading r;
    r.voltageLetter = 'D';
    r.voltage = millivolts;
    r.voltageMark = '+';
    r.currentLetter = 'C';  // 1 mA steps on the high input
    r.highCurrent = true;
    r.current = milliamperes;
    r.currentMark = currentMark;
    r.currentKnown = true;
    return r;
}

// A store of `spanMs` with a reading every `stepMs`: 10 V and 0.3 A in the first third, nothing
// in the second, 5 V and 1.1 A in the last. The voltage falls, the current and the power rise,
// none of them on another's rows.
void MakeStore(const std::string& path, std::int64_t spanMs, std::int64_t stepMs,
               const MeterIdentity& meter = {"bench", "/dev/ttyUSB0"}) {
    CHistoryStore store;
    ASSERT_TRUE(store.Open(path).ok());
    HistoryBatch batch;
    batch.meter = meter;
    for (std::int64_t at = 0; at <= spanMs; at += stepMs) {
        if (at > spanMs / 3 && at < 2 * spanMs / 3) {
            continue;
        }
        const bool first = at <= spanMs / 3;
        batch.readings.push_back(
            {kStart + at, at, first ? Reading(10000, 300) : Reading(5000, 1100), false});
    }
    ASSERT_TRUE(store.Write({batch}).ok());
}

// Of the hue of `trace`: a thin line is drawn partly over the white, lighter but in its hue.
bool Like(QColor c, ChartColor trace) {
    const int hue = QColor(trace.red, trace.green, trace.blue).hslHue();
    const int distance = std::abs(c.hslHue() - hue);
    return c.hslSaturation() > 50 && c.lightness() < 235 && std::min(distance, 360 - distance) < 15;
}

// The middle row of the pixels of `hue` between the shares `from` and `to` of the width; none
// where there is no such pixel.
std::optional<int> RowOf(const QImage& image, ChartColor hue, double from, double to) {
    std::vector<int> rows;
    for (int x = static_cast<int>(from * image.width()); x < to * image.width(); ++x) {
        // Below the title and the legend, above the time axis' labels.
        for (int y = image.height() / 10; y < image.height() * 9 / 10; ++y) {
            if (Like(image.pixelColor(x, y), hue)) {
                rows.push_back(y);
            }
        }
    }
    if (rows.empty()) {
        return std::nullopt;
    }
    std::nth_element(rows.begin(), rows.begin() + static_cast<long>(rows.size() / 2), rows.end());
    return rows[rows.size() / 2];
}

struct StoreCase {
    const char* name;
    std::int64_t spanMs;
    std::int64_t stepMs;
};

void PrintTo(const StoreCase& c, std::ostream* out) {
    *out << c.name;
}

class HistoryPlot : public testing::TestWithParam<StoreCase> {};

TEST_P(HistoryPlot, TheTracesLieWhereTheReadingsAre) {
    QTemporaryDir dir;
    const std::string store = dir.filePath(QStringLiteral("history.sqlite")).toStdString();
    MakeStore(store, GetParam().spanMs, GetParam().stepMs);
    const QString png = dir.filePath(QStringLiteral("history.png"));
    const PlotRun run = Decode({"--history", QString::fromStdString(store), "--plot", png});
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage image(png);
    ASSERT_EQ(image.size(), kPlotSize);
    const ChartColor hues[] = {kVoltageHue, kCurrentHue, kPowerHue};
    for (const ChartColor& hue : hues) {
        SCOPED_TRACE(testing::Message()
                     << int{hue.red} << "," << int{hue.green} << "," << int{hue.blue});
        // The plot area spans most of the width: its first third, the gap, its last third.
        const std::optional<int> early = RowOf(image, hue, 0.12, 0.28);
        const std::optional<int> late = RowOf(image, hue, 0.72, 0.88);
        ASSERT_TRUE(early && late);
        EXPECT_FALSE(RowOf(image, hue, 0.42, 0.55)) << "drawn across the gap";
        const int apart = image.height() / 4;
        if (hue == kVoltageHue) {
            EXPECT_GT(*late - *early, apart) << "the voltage falls";
        } else {
            EXPECT_GT(*early - *late, apart) << "the current and the power rise";
        }
        // Each third is level: its first and last parts on the same rows.
        EXPECT_NEAR(*RowOf(image, hue, 0.12, 0.16), *RowOf(image, hue, 0.24, 0.28), 3);
        EXPECT_NEAR(*RowOf(image, hue, 0.72, 0.76), *RowOf(image, hue, 0.84, 0.88), 3);
    }
}

// Fewer than a minute a pixel column: from the readings; a few minutes: from the minute
// summaries; more than an hour: from the hour summaries.
INSTANTIATE_TEST_SUITE_P(Sources, HistoryPlot,
                         testing::Values(StoreCase{"Readings", 30 * kMinute, 205},
                                         StoreCase{"MinuteSummaries", 3 * kDay, 30'000},
                                         StoreCase{"HourSummaries", 90 * kDay, 10 * kMinute}),
                         [](const testing::TestParamInfo<StoreCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HistoryPlotRefusal, ARangeWithoutReadingsOrAMeterNotChosenIsSaidAndWritesNoImage) {
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("history.sqlite"));
    MakeStore(store.toStdString(), 30 * kMinute, 205);
    const QString png = dir.filePath(QStringLiteral("out.png"));
    const struct {
        QStringList arguments;
        std::string said;
    } cases[] = {
        {{"--since", "2027-01-02T00:12:00Z", "--until", "2027-01-02T00:18:00Z"},
         "tolvexusb-decode: no readings in " + store.toStdString() +
             " from 2027-01-02T00:12:00.000Z to 2027-01-02T00:18:00.000Z; no image written\n"},
        {{"--since", "2027-01-03T00:00:00Z"},
         "tolvexusb-decode: no readings in " + store.toStdString() +
             " from 2027-01-03T00:00:00.000Z; no image written\n"},
        {{"--meter", "nobody"},
         "tolvexusb-decode: no meter named nobody in " + store.toStdString() +
             "; its meters: bench (/dev/ttyUSB0)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const PlotRun run = Decode(QStringList{"--history", store, "--plot", png} + c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.said);
        EXPECT_FALSE(QFile::exists(png));
    }
    // A second meter: the plot is of one, chosen by name.
    MakeStore(store.toStdString(), 30 * kMinute, 205, {"other", "/dev/ttyUSB1"});
    PlotRun run = Decode({"--history", store, "--plot", png});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tolvexusb-decode: " + store.toStdString() +
                           " holds 2 meters; choose one with --meter NAME: bench (/dev/ttyUSB0), "
                           "other (/dev/ttyUSB1)\n");
    EXPECT_FALSE(QFile::exists(png));
    run = Decode({"--history", store, "--meter", "other", "--plot", png});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(QImage(png).size(), kPlotSize);
}

}  // namespace
