// SPDX-License-Identifier: MIT
// The trend window beside the main dialog: how it opens, what it shows, and that the dialog
// carries on exactly as without it.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

#include "app/options_dialog.h"
#include "meter/reading_si.h"
#include "tests/app/dialog_fixture.h"
#include "trend/trend_chart.h"
#include "trend/trend_placement.h"

namespace {

namespace Id = ControlId;

TEST_F(MeterDialogTest, TrendEntrySitsAboveTheAboutGroup) {
    Start();
    QStringList entries;
    for (const QAction* action : dialog->SystemMenu()->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(entries, QStringList({"Mi&nimize", "&Close", "-", "&Trend...", "&History...", "-",
                                    "&About TolvexUSB..."}));
}

TEST_F(MeterDialogTest, ShiftF10ThenTOpensOneLiveTrendWindowAndEscapeClosesOnlyIt) {
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    Start();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Frames from before the window opened are in it too.
    const Frame frame = SampleFrame();
    line.Write(OnWire(frame));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->History().Size() == 1; }, kWaitMs));

    QTest::keyClick(dialog->Control(Id::kExit), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = dialog->SystemMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kWaitMs));
    QTest::keyClick(menu, Qt::Key_T);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->TrendWindow() != nullptr && dialog->TrendWindow()->isVisible(); },
        kWaitMs));
    CTrendWindow* trend = dialog->TrendWindow();
    EXPECT_EQ(trend->windowTitle(), "TolvexUSB - Trend");
    EXPECT_TRUE(trend->isWindow());
    EXPECT_EQ(trend->windowModality(), Qt::NonModal);

    // Live: frames written to the line appear in the chart (the minute view moves fastest).
    trend->SetSpanIndex(0);
    QTimer meter;
    QObject::connect(&meter, &QTimer::timeout, [&] { line.Write(OnWire(frame)); });
    meter.start(100);
    const double volts =
        ToSiUnits(ComputeReading(frame, dialog->Session().Calibration())).volts.ToDouble();
    const auto drawnPoints = [&] {
        int points = 0;
        for (const TraceSegment& segment : trend->Chart().Traces().voltage.segments) {
            for (const TracePoint& p : segment.points) {
                points += qAbs(p.y - volts) < 1e-9 ? 1 : 0;
            }
        }
        return points;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnPoints() >= 5; }, kWaitMs)) << drawnPoints();
    meter.stop();

    // The entry again raises the same window.
    dialog->OnTrend();
    EXPECT_EQ(dialog->TrendWindow(), trend);

    QTest::keyClick(trend, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->TrendWindow() == nullptr; }, kWaitMs));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->TimersRunning());
}

// Beside the main window in the middle of a 1280 by 800 screen, a laptop's, there is room for
// the trend window at its smallest: it never has to cover the readings there.
TEST_F(MeterDialogTest, OnA1280By800ScreenTheTrendWindowFitsBesideTheMainWindow) {
    Start();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->OnTrend();
    const CTrendWindow* trend = dialog->TrendWindow();
    ASSERT_NE(trend, nullptr);
    const QRect screen(0, 0, 1280, 800);
    QRect main({0, 0}, dialog->frameGeometry().size());
    main.moveCenter(screen.center());
    const QRect placed = TrendWindowFrame(main, screen, trend->size(), trend->NeededSize());
    EXPECT_FALSE(placed.intersects(main))
        << "main " << main.width() << "x" << main.height() << ", trend at least "
        << trend->NeededSize().width() << "x" << trend->NeededSize().height();
    EXPECT_TRUE(screen.contains(placed));
}

// A separator chosen in Options while the trend window is open reaches its axes and summary at
// once, running or paused; a paused view shows what it showed, only in the new separator.
TEST_F(MeterDialogTest, ASeparatorChosenInOptionsReachesTheOpenTrendWindow) {
    Start();
    dialog->OnTrend();
    CTrendWindow* trend = dialog->TrendWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(trend));
    trend->SetSpanIndex(0);
    const struct {
        const char* name;
        bool paused;
        int button;
        QChar separator;
    } cases[] = {
        {"running, to comma", false, Id::kComma, ','},
        {"paused, to dot", true, Id::kDot, '.'},
        {"paused, to comma", true, Id::kComma, ','},
    };
    for (const auto& c : cases) {
        dialog->Session().ProcessFrame(SampleFrame(false, 1));
        trend->SetPaused(c.paused);
        dialog->Session().ProcessFrame(SampleFrame(false, 2));
        trend->Refresh();
        const QString count = trend->SummaryText(0, 0);
        const QString mean = trend->SummaryText(1, 3);
        const std::size_t drawn = trend->Chart().Traces().voltage.segments.front().points.size();
        WhenModal([&](QWidget* w) {
            auto* options = qobject_cast<COptionsDialog*>(w);
            if (options != nullptr) {
                Click(options->Control(c.button));
                Click(options->Control(Id::kOk));
            }
            return options != nullptr;
        });
        dialog->OnOptions();
        ASSERT_EQ(dialog->Presenter().Settings().separator, c.separator.toLatin1()) << c.name;

        const QChar other = c.separator == '.' ? ',' : '.';
        QStringList shown;
        // The value axes; the time axis counts whole units.
        for (const AxisScale* scale :
             {&trend->Chart().VoltageScale(), &trend->Chart().CurrentScale()}) {
            for (const AxisTick& tick : scale->ticks) {
                shown << QString::fromStdString(tick.label);
            }
        }
        for (int row = 0; row < 2; ++row) {
            for (int column = 1; column < 4; ++column) {
                shown << trend->SummaryText(row, column);
            }
        }
        for (const QString& text : shown) {
            EXPECT_TRUE(text.contains(c.separator) && !text.contains(other))
                << c.name << ": " << text.toStdString();
        }
        EXPECT_EQ(trend->SummaryText(0, 0), count) << c.name;
        EXPECT_EQ(QString(trend->SummaryText(1, 3)).replace(c.separator, other), mean) << c.name;
        // A running view may have been redrawn meanwhile, its columns shifted with the clock.
        if (c.paused) {
            EXPECT_EQ(trend->Chart().Traces().voltage.segments.front().points.size(), drawn)
                << c.name;
        }
    }
}

// Everything the dialog shows and records for one scripted run: frames, quiet ticks, recording.
struct DialogTrace {
    std::vector<QString> texts;
    QByteArray recordBody;
};

DialogTrace RunScript(CMeterDialog& dialog, const TestProfile& profile) {
    const int ids[] = {Id::kVoltageDisplay, Id::kCurrentDisplay, Id::kCurrentRange,
                       Id::kMeterStatus,    Id::kPortStatus,     Id::kRanges,
                       Id::kRecordCount};
    DialogTrace trace;
    const auto note = [&] {
        QCoreApplication::processEvents();
        for (const int id : ids) {
            trace.texts.push_back(dialog.ControlText(id));
        }
        trace.texts.push_back(QString::fromStdString(dialog.Session().RecordLine()));
    };
    dialog.StartRecord();
    note();
    dialog.Session().ProcessFrame(SampleFrame(false, 0));
    note();
    dialog.OnStatusTick();
    note();
    dialog.Session().ProcessFrame(SampleFrame(true, 1));
    dialog.Session().ProcessFrame(SampleFrame(false, 2));
    note();
    dialog.OnStatusTick();
    note();
    dialog.OnStatusTick();  // quiet: OFF and dashes
    note();
    dialog.Session().ProcessFrame(SampleFrame(true, 3));
    dialog.OnStatusTick();
    note();
    dialog.StopRecord();
    note();
    QFile record(profile.WorkFile("VArecord.txt"));
    record.open(QIODevice::ReadOnly);
    const QByteArray all = record.readAll();
    trace.recordBody = all.mid(all.indexOf("\n\n"));  // after the header with its start time
    return trace;
}

TEST_F(MeterDialogTest, TheDialogShowsAndRecordsTheSameWithTheTrendWindowOpenOrClosed) {
    profile.WriteProfile("[TolvexUSB]\nPeriod=1\n");
    Start();
    const DialogTrace closed = RunScript(*dialog, profile);
    dialog.reset();

    Start();
    dialog->OnTrend();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->TrendWindow()));
    const DialogTrace open = RunScript(*dialog, profile);
    EXPECT_EQ(open.texts, closed.texts);
    EXPECT_EQ(open.recordBody, closed.recordBody);
    EXPECT_GE(closed.recordBody.count('\n'), 4) << closed.recordBody.toStdString();
    // and the trend window saw every frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->TrendWindow()->VoltageStats().Count() == 4; },
                                kWaitMs));
}

// Real timers and a real line: with the trend window open the cycles keep their pace.
TEST_F(MeterDialogTest, TimersAndRecordingGoOnWithTheTrendWindowOpen) {
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    profile.WriteProfile("[TolvexUSB]\nPeriod=1\n");
    Start();
    dialog->OnTrend();
    dialog->StartRecord();
    const Frame frame = SampleFrame();
    QTimer meter;
    QObject::connect(&meter, &QTimer::timeout, [&] { line.Write(OnWire(frame)); });
    meter.start(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(Id::kRecordCount).toInt() >= 2; }, kWaitMs));
    meter.stop();
    EXPECT_EQ(Text(Id::kVoltageDisplay), QString::fromLatin1(Expected(frame).voltageDisplay));
    EXPECT_EQ(Text(Id::kMeterStatus), "ON");
    dialog->StopRecord();
    QFile record(profile.WorkFile("VArecord.txt"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(record.readAll().contains(QByteArray::fromStdString(Expected(frame).recordLine)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->TrendWindow()->VoltageStats().Count() > 0; },
                                kWaitMs));
}

}  // namespace
