// SPDX-License-Identifier: MIT
// The trend window over a history store of a week, made as a user makes one from old captures:
// everything at once, zoom, pan, the keys and the wheel, and Live.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <string>

#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"
#include "tools/frame_encoder.h"
#include "trend/trend_chart.h"
#include "trend/trend_history.h"
#include "trend/trend_view.h"
#include "trend/trend_window.h"

namespace {

constexpr std::int64_t kDayMs = 86400000;
constexpr int kFrames = 600;  // about two minutes at the meter's pace
constexpr std::int64_t kRunMs = kFrames * 394 * 1000 / 1920;

// `kFrames` frames of a steady `millivolts` and 0.5 A.
std::string Capture(const TestProfile& profile, const std::string& name, int millivolts) {
    std::string path = profile.WorkFile(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kFrames; ++i) {
        FrameTarget target;
        target.voltage = {'D', millivolts, SignalKind::kSteadyPositive};
        target.current = {'C', 500, SignalKind::kSteadyPositive};
        target.highCurrent = true;
        const EncodedFrame encoded = EncodeFrame(target);
        out.put(static_cast<char>(kSyncByte));
        out.write(reinterpret_cast<const char*>(encoded.frame.data()), kFrameSize);
    }
    return path;
}

// tolvexusb-decode --history STORE --start TIME CAPTURE.
void Import(const std::string& store, std::int64_t startMs, const std::string& capture) {
    const QString start =
        QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).toString(Qt::ISODateWithMs);
    ChildProgram tool(QString::fromLatin1(DECODE_TOOL),
                      {QStringLiteral("--history"), QString::fromStdString(store),
                       QStringLiteral("--start"), start, QString::fromStdString(capture)});
    ASSERT_EQ(tool.Wait(), 0) << tool.ErrorOutput();
}

class TrendBrowseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        now = QDateTime::currentMSecsSinceEpoch();
        // A run a week ago, one half a week ago and one that ends now.
        const std::string store = profile.WorkFile(QStringLiteral("week.sqlite")).toStdString();
        Import(store, now - 7 * kDayMs, Capture(profile, "old.bin", 5000));
        Import(store, now - 7 * kDayMs / 2, Capture(profile, "middle.bin", 8000));
        Import(store, now - kRunMs, Capture(profile, "recent.bin", 12000));
        storePath = QString::fromStdString(store);
    }

    TestProfile profile;
    std::int64_t now = 0;
    QString storePath;
    CTrendHistory history;
};

TEST_F(TrendBrowseTest, EverythingShowsTheWeekWithItsGapsAndBrowsingMovesOverIt) {
    CTrendWindow window(history, '.');
    ASSERT_EQ(window.SetHistory(storePath).toStdString(), "");
    window.SetSpanIndex(5);  // Everything
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Refresh();
    const CTrendChart& chart = window.Chart();
    ASSERT_TRUE(chart.Traces().voltage.any);
    EXPECT_NEAR(chart.Traces().voltage.low, 5.0, 0.01);
    EXPECT_NEAR(chart.Traces().voltage.high, 12.0, 0.01);
    // Three runs days apart: never a line across the days between them.
    EXPECT_EQ(chart.Traces().voltage.segments.size(), 3u);
    // A week on the axis: its ticks are dates.
    EXPECT_EQ(chart.TimeScale().title, "date and time");
    ASSERT_FALSE(chart.TimeScale().ticks.empty());
    EXPECT_EQ(chart.TimeScale().ticks.front().label.size(), 10u)
        << chart.TimeScale().ticks.front().label;
    const TrendRange everything = window.Model().RangeInView();
    EXPECT_LE(everything.beginMs, now - 7 * kDayMs);
    EXPECT_TRUE(window.Model().Live());

    // Zoom in about the right edge: the present stays where it is, the view is half as wide.
    window.Zoom(0.5, 1.0);
    TrendRange zoomed = window.Model().RangeInView();
    EXPECT_NEAR(static_cast<double>(zoomed.endMs), static_cast<double>(everything.endMs), 2);
    EXPECT_NEAR(static_cast<double>(zoomed.endMs - zoomed.beginMs),
                static_cast<double>(everything.endMs - everything.beginMs) / 2, 2);
    EXPECT_FALSE(window.Model().Live());
    EXPECT_EQ(chart.Traces().voltage.segments.size(), 2u);  // the old run is out of view

    // Pan back by the half: the old run is in view again.
    window.Pan(-1.0);
    const TrendRange panned = window.Model().RangeInView();
    EXPECT_EQ(panned.endMs, zoomed.beginMs);
    EXPECT_NEAR(chart.Traces().voltage.low, 5.0, 0.01);

    // Home, and in on the first run about the left edge, where the readings themselves are drawn.
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_LE(window.Model().RangeInView().beginMs, now - 7 * kDayMs);
    for (int i = 0; i < 60; ++i) {
        window.Zoom(0.8, 0.0);
    }
    const TrendRange narrow = window.Model().RangeInView();
    EXPECT_EQ(narrow.endMs - narrow.beginMs, 10000);  // as narrow as it goes
    // The keys: out about the middle, then a quarter of the view later.
    QTest::keyClick(&window, Qt::Key_Minus);
    EXPECT_EQ(window.Model().RangeInView().endMs - window.Model().RangeInView().beginMs, 12500);
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_NEAR(static_cast<double>(window.Model().RangeInView().beginMs - narrow.beginMs),
                -1250.0 + 12500 / 4.0, 2);
    QTest::keyClick(&window, Qt::Key_Plus);
    EXPECT_EQ(window.Model().RangeInView().endMs - window.Model().RangeInView().beginMs, 10000);
    ASSERT_TRUE(chart.Traces().voltage.any);
    EXPECT_DOUBLE_EQ(chart.Traces().voltage.low, 5.0);
    EXPECT_DOUBLE_EQ(chart.Traces().voltage.high, 5.0);

    // Export CSV takes the range in view from the store: ten seconds of the first run.
    const TrendRange inView = window.Model().RangeInView();
    const QString csvPath = profile.WorkFile(QStringLiteral("view.csv"));
    ASSERT_EQ(window.ExportCsv(csvPath).toStdString(), "");
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().trimmed().split('\n');
    const std::int64_t firstAt = now - 7 * kDayMs;
    // The readings of the first run at the meter's pace whose times lie in view.
    int expected = 0;
    for (int i = 0; i < kFrames; ++i) {
        const std::int64_t at = firstAt + std::int64_t{i} * 394 * 1000 / 1920;
        expected += at >= inView.beginMs && at <= inView.endMs ? 1 : 0;
    }
    ASSERT_GT(expected, 0);
    EXPECT_EQ(rows.size(), expected + 1);
    for (int i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].split(',')[2], "5.000") << rows[i].toStdString();
    }

    // The cursor reads out the reading nearest the pointer.
    {
        const QRectF area = window.View()->PlotArea();
        const QPointF middle = area.center();
        QMouseEvent hover(QEvent::MouseMove, middle, window.View()->mapToGlobal(middle),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.View(), &hover);
        const TrendRange r = window.Model().RangeInView();
        const double atMs =
            static_cast<double>(r.beginMs) +
            static_cast<double>(r.endMs - r.beginMs) * (middle.x() - area.left()) / area.width();
        std::int64_t nearest = firstAt;
        for (int i = 0; i < kFrames; ++i) {
            const std::int64_t at = firstAt + std::int64_t{i} * 394 * 1000 / 1920;
            if (std::fabs(static_cast<double>(at) - atMs) <
                std::fabs(static_cast<double>(nearest) - atMs)) {
                nearest = at;
            }
        }
        EXPECT_EQ(window.CursorText().toStdString(), QDateTime::fromMSecsSinceEpoch(nearest)
                                                             .toString("yyyy-MM-dd HH:mm:ss.zzz")
                                                             .toStdString() +
                                                         "   5.000 V   0.500 A");
    }

    // The wheel zooms about the pointer: the time under it stays under it.
    CTrendView& view = *window.View();
    const QRectF plot = view.PlotArea();
    const QPointF at(plot.left() + plot.width() / 4, plot.center().y());
    const TrendRange before = window.Model().RangeInView();
    QWheelEvent out(at, view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &out);
    const TrendRange wheeled = window.Model().RangeInView();
    EXPECT_NEAR(static_cast<double>(wheeled.endMs - wheeled.beginMs),
                static_cast<double>(before.endMs - before.beginMs) * 1.25, 2);
    const auto timeAt = [](const TrendRange& r, double share) {
        return static_cast<double>(r.beginMs) + static_cast<double>(r.endMs - r.beginMs) * share;
    };
    EXPECT_NEAR(timeAt(wheeled, 0.25), timeAt(before, 0.25), 2);

    // A drag to the right by half the plot shows what lay left of the view.
    const QPointF from(plot.left() + plot.width() / 4, plot.center().y());
    const QPointF to(plot.left() + plot.width() * 3 / 4, plot.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, from, view.mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view.mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    QCoreApplication::sendEvent(&view, &move);
    QCoreApplication::sendEvent(&view, &release);
    const TrendRange dragged = window.Model().RangeInView();
    EXPECT_NEAR(static_cast<double>(dragged.beginMs - wheeled.beginMs),
                -static_cast<double>(wheeled.endMs - wheeled.beginMs) / 2, 2);

    // Live follows the present again, in the span chosen.
    QPushButton* live = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == "Live") {
            live = button;
        }
    }
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isEnabled());
    live->click();
    EXPECT_TRUE(window.Model().Live());
    EXPECT_FALSE(live->isEnabled());
    EXPECT_GE(window.Model().RangeInView().endMs, now);
    EXPECT_EQ(chart.Traces().voltage.segments.size(), 3u);
}

TEST_F(TrendBrowseTest, AStoreThatCannotBeReadIsSaidAndTheKeptHourStays) {
    CTrendWindow window(history, '.');
    EXPECT_NE(window.SetHistory(profile.WorkFile(QStringLiteral("none.sqlite"))).toStdString(), "");
    EXPECT_FALSE(window.Model().HasStore());
    EXPECT_EQ(window.SetHistory(storePath).toStdString(), "");
    EXPECT_TRUE(window.Model().HasStore());
}

}  // namespace
