// SPDX-License-Identifier: MIT
// The trend window's table of the readings in view: over a week's store made by import, where it
// follows zoom, pan and Live, and over the kept hour without a store.
#include "trend/trend_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <string>

#include "sinks/clock.h"
#include "tests/trend/store_import.h"
#include "trend/clock_axis.h"
#include "trend/meter_bar.h"
#include "trend/trend_history.h"
#include "trend/trend_model.h"
#include "trend/trend_table_model.h"
#include "trend/trend_view.h"
#include "trend/trend_window.h"

namespace {

constexpr std::int64_t kDayMs = 86400000;
constexpr int kFrames = 600;  // about two minutes at the meter's pace
constexpr int kEverything = 5;

QString Cell(const CTrendTable& table, int row, int column) {
    return table.model()->data(table.model()->index(row, column)).toString();
}

QString TimeText(std::int64_t wallMs) {
    return QString::fromStdString(LocalTimeText(wallMs));
}

class TrendTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        now = QDateTime::currentMSecsSinceEpoch();
        starts[0] = now - 7 * kDayMs;
        starts[1] = now - 7 * kDayMs / 2;
        starts[2] = now - FrameTimeMs(0, kFrames);
        const std::string store = profile.WorkFile(QStringLiteral("week.sqlite")).toStdString();
        const int millivolts[] = {5000, 8000, 12000};
        for (int run = 0; run < 3; ++run) {
            ImportCapture(store, starts[run],
                          RisingCapture(profile, "run" + std::to_string(run) + ".bin",
                                        millivolts[run], kFrames));
        }
        storePath = QString::fromStdString(store);
    }

    // The imported readings from `beginMs` to `endMs`, counted from the frames' times.
    int FramesBetween(std::int64_t beginMs, std::int64_t endMs) const {
        int count = 0;
        for (const std::int64_t start : starts) {
            for (int n = 0; n < kFrames; ++n) {
                const std::int64_t at = FrameTimeMs(start, n);
                count += at >= beginMs && at <= endMs ? 1 : 0;
            }
        }
        return count;
    }

    // The first imported reading at or after `ms`.
    std::int64_t FirstFrameFrom(std::int64_t ms) const {
        for (const std::int64_t start : starts) {
            for (int n = 0; n < kFrames; ++n) {
                if (FrameTimeMs(start, n) >= ms) {
                    return FrameTimeMs(start, n);
                }
            }
        }
        return -1;
    }

    void Open(CTrendWindow& window) {
        ASSERT_EQ(window.SetHistory(storePath).toStdString(), "");
        window.SetSpanIndex(kEverything);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.SetTableShown(true);
        window.Refresh();
    }

    TestProfile profile;
    std::int64_t now = 0;
    std::int64_t starts[3] = {};
    QString storePath;
    CTrendHistory history;
};

TEST_F(TrendTableTest, AWeekOfTheStoreIsEveryReadingInTimeOrder) {
    CTrendWindow window(history, ',');
    Open(window);
    const CTrendTable& table = *window.Table();
    ASSERT_TRUE(table.isVisible());
    EXPECT_FALSE(window.View()->isVisible());
    ASSERT_EQ(table.model()->rowCount(), 3 * kFrames);

    struct Expected {
        int row;
        std::int64_t wallMs;
        const char* volts;
    };
    const Expected rows[] = {
        {0, starts[0], "5,000"},
        {kFrames + 17, FrameTimeMs(starts[1], 17), "8,017"},
        {3 * kFrames - 1, FrameTimeMs(starts[2], kFrames - 1), "12,599"},
    };
    for (const Expected& expected : rows) {
        SCOPED_TRACE(expected.row);
        EXPECT_EQ(Cell(table, expected.row, CTrendTableModel::kTime), TimeText(expected.wallMs));
        EXPECT_EQ(Cell(table, expected.row, CTrendTableModel::kVoltage),
                  QString::fromLatin1(expected.volts));
        EXPECT_EQ(Cell(table, expected.row, CTrendTableModel::kVoltageMark), QStringLiteral("+"));
        EXPECT_EQ(
            Cell(table, expected.row, CTrendTableModel::kCurrent).replace(',', '.').toDouble(),
            0.5);
        EXPECT_EQ(Cell(table, expected.row, CTrendTableModel::kRanges),
                  QStringLiteral("D, C high"));
    }
    // 8.017 V at 0.5 A.
    EXPECT_TRUE(Cell(table, kFrames + 17, CTrendTableModel::kPower).startsWith("4,0085"))
        << Cell(table, kFrames + 17, CTrendTableModel::kPower).toStdString();
    EXPECT_TRUE(Cell(table, kFrames + 17, CTrendTableModel::kPower).endsWith(" W"));

    // A jump into the middle shows the row there.
    CTrendTable& view = *window.Table();
    const QModelIndex middle = view.model()->index(kFrames + 17, 0);
    view.scrollTo(middle, QAbstractItemView::PositionAtTop);
    EXPECT_EQ(view.rowAt(0), kFrames + 17);
    EXPECT_EQ(Cell(view, view.rowAt(0), CTrendTableModel::kVoltage), QStringLiteral("8,017"));
}

TEST_F(TrendTableTest, FollowsTheRangeAsTheViewZoomsPansAndGoesLive) {
    CTrendWindow window(history, '.');
    Open(window);
    CTrendTable& table = *window.Table();

    // The first minute of the week, from its first reading on.
    window.View()->setFocus();
    QTest::keyClick(&window, Qt::Key_Home);
    const TrendRange everything = window.Model().RangeInView();
    window.Zoom(60000.0 / static_cast<double>(everything.endMs - everything.beginMs), 0.0);
    TrendRange range = window.Model().RangeInView();
    ASSERT_EQ(range.beginMs, starts[0]);
    ASSERT_EQ(table.model()->rowCount(), FramesBetween(range.beginMs, range.endMs));
    ASSERT_GT(table.model()->rowCount(), 250);
    EXPECT_EQ(Cell(table, 0, CTrendTableModel::kTime), TimeText(starts[0]));

    // The row chosen stays chosen, on its reading, as the range moves on beneath it.
    table.setCurrentIndex(table.model()->index(200, 0));
    const QString chosen = Cell(table, 200, CTrendTableModel::kTime);
    window.Pan(0.5);
    range = window.Model().RangeInView();
    ASSERT_EQ(table.model()->rowCount(), FramesBetween(range.beginMs, range.endMs));
    EXPECT_EQ(Cell(table, 0, CTrendTableModel::kTime), TimeText(FirstFrameFrom(range.beginMs)));
    ASSERT_TRUE(table.currentIndex().isValid());
    EXPECT_EQ(Cell(table, table.currentIndex().row(), CTrendTableModel::kTime), chosen);
    EXPECT_LT(table.currentIndex().row(), 200);

    // Between the runs there are none.
    window.Pan(4.0);
    EXPECT_EQ(table.model()->rowCount(), 0);

    window.GoLive();
    EXPECT_EQ(table.model()->rowCount(), 3 * kFrames);
}

TEST_F(TrendTableTest, IsReachedAndUsedFromTheKeyboard) {
    CTrendWindow window(history, '.');
    ASSERT_EQ(window.SetHistory(storePath).toStdString(), "");
    window.SetSpanIndex(kEverything);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The button's mnemonic clicks it as a click takes: a moment down, then up.
    QTest::keyClick(window.windowHandle(), Qt::Key_T, Qt::AltModifier);
    CTrendTable& table = *window.Table();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.isVisible(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.hasFocus(); }));
    ASSERT_EQ(table.model()->rowCount(), 3 * kFrames);

    QTest::keyClick(&table, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.currentIndex().row(), 2);
    QTest::keyClick(&table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table.currentIndex().row(), 3 * kFrames - 1);
    EXPECT_GE(table.rowAt(table.viewport()->height() - 2), 3 * kFrames - 2);

    QTest::keyClick(window.windowHandle(), Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table.isVisible(); }));
    EXPECT_TRUE(window.View()->isVisible());
}

// A run of three windows' worth of readings: Qt is told of one window of them at a time, and the
// keys, the wheel and the range's scroll bar reach every row. Row n reads 1000 + n mV.
class TrendTableWindowTest : public ::testing::Test {
  protected:
    static constexpr int kRows = 3 * CTrendTableModel::kWindowRows;

    void SetUp() override {
        const std::string store = profile.WorkFile(QStringLiteral("long.sqlite")).toStdString();
        // Ending a minute ago: all of it is in the store by now.
        ImportCapture(store, QDateTime::currentMSecsSinceEpoch() - FrameTimeMs(0, kRows) - 60000,
                      RisingCapture(profile, "long.bin", 1000, kRows));
        ASSERT_EQ(window.SetHistory(QString::fromStdString(store)).toStdString(), "");
        window.SetSpanIndex(kEverything);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.SetTableShown(true);
        window.Refresh();
        ASSERT_EQ(table.Model().Total(), kRows);
    }

    static QString Volts(std::int64_t row) {
        return QString::number(static_cast<double>(1000 + row) / 1000.0, 'f', 3);
    }

    // The view's top row, which the range's bar stands at, reads the reading of the range's row
    // it stands for; at the end the last row is whole at the bottom and the one above the top
    // row shows in part.
    void ExpectOnTop(std::int64_t top) const {
        EXPECT_EQ(table.TopRow(), top);
        EXPECT_EQ(table.RangeBar()->value(), top);
        const int shown = table.rowAt(0);
        const bool atEnd = table.RangeBar()->value() == table.RangeBar()->maximum();
        EXPECT_LE(table.Model().First() + shown, top);
        EXPECT_GE(table.Model().First() + shown, atEnd ? top - 1 : top);
        EXPECT_EQ(Cell(table, shown, CTrendTableModel::kVoltage).toStdString(),
                  Volts(table.Model().First() + shown).toStdString());
        EXPECT_LE(table.model()->rowCount(), CTrendTableModel::kWindowRows);
    }

    // And the current row as well.
    void ExpectInPlace() const {
        ExpectOnTop(table.TopRow());
        ASSERT_TRUE(table.currentIndex().isValid());
        EXPECT_EQ(Cell(table, table.currentIndex().row(), CTrendTableModel::kVoltage).toStdString(),
                  Volts(table.CurrentRow()).toStdString());
    }

    TestProfile profile;
    CTrendHistory history;
    CTrendWindow window{history, '.'};
    CTrendTable& table = *window.Table();
};

TEST_F(TrendTableWindowTest, TheKeysGoThroughEveryRowAWindowAtATime) {
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table.CurrentRow(), kRows - 1);
    EXPECT_EQ(Cell(table, table.rowAt(table.viewport()->height() - 2), CTrendTableModel::kVoltage)
                  .toStdString(),
              Volts(kRows - 1).toStdString());
    EXPECT_EQ(table.RangeBar()->value(), table.RangeBar()->maximum());
    ExpectInPlace();

    QTest::keyClick(&table, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(table.CurrentRow(), 0);
    EXPECT_EQ(table.TopRow(), 0);
    ExpectInPlace();

    // Page by page past the first two windows, then row by row back.
    std::int64_t before = table.CurrentRow();
    while (table.CurrentRow() < 2 * CTrendTableModel::kWindowRows + 50) {
        QTest::keyClick(&table, Qt::Key_PageDown);
        ASSERT_GT(table.CurrentRow(), before);
        before = table.CurrentRow();
        ExpectInPlace();
    }
    for (int step = 0; step < 60; ++step) {
        QTest::keyClick(&table, Qt::Key_Up);
        ASSERT_EQ(table.CurrentRow(), before - 1);
        before = table.CurrentRow();
        ExpectInPlace();
    }
    while (table.CurrentRow() > 0) {
        QTest::keyClick(&table, Qt::Key_PageUp);
        ASSERT_LT(table.CurrentRow(), before);
        before = table.CurrentRow();
        ExpectInPlace();
    }
}

TEST_F(TrendTableWindowTest, TheRangesBarAndTheWheelGoAnywhere) {
    QScrollBar& bar = *table.RangeBar();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_FALSE(table.verticalScrollBar()->isVisible());
    EXPECT_EQ(bar.maximum(), kRows - bar.pageStep());
    const int places[] = {CTrendTableModel::kWindowRows * 2 + 7, 3, kRows / 2, bar.maximum(), 0};
    for (const int place : places) {
        SCOPED_TRACE(place);
        bar.setValue(place);
        if (place == bar.maximum()) {
            EXPECT_EQ(
                Cell(table, table.rowAt(table.viewport()->height() - 2), CTrendTableModel::kVoltage)
                    .toStdString(),
                Volts(kRows - 1).toStdString());
        }
        ExpectOnTop(place);
    }

    // The wheel, turned down from one place to past the next window's edge.
    const auto turn = [&] {
        const QPoint at = table.viewport()->rect().center();
        QWheelEvent wheel(at, table.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table.viewport(), &wheel);
    };
    const int start = CTrendTableModel::kWindowRows - 40;
    const int past = start + CTrendTableModel::kWindowRows / 2;
    bar.setValue(start);
    const std::int64_t first = table.Model().First();
    std::int64_t before = table.TopRow();
    for (int step = 0; step < 2000 && table.TopRow() < past; ++step) {
        turn();
        ASSERT_GT(table.TopRow(), before);
        before = table.TopRow();
        ExpectOnTop(before);
    }
    EXPECT_GE(table.TopRow(), past);
    EXPECT_NE(table.Model().First(), first);
}

TEST_F(TrendTableWindowTest, ItsRowsStayOnTheirReadingsAsTheRangeMoves) {
    const int top = 2 * CTrendTableModel::kWindowRows + 100;
    table.RangeBar()->setValue(top);
    table.setCurrentIndex(table.model()->index(table.rowAt(0) + 5, 0));
    ASSERT_EQ(table.CurrentRow(), top + 5);

    // The later half of the range: the rows' numbers fall by what the range no longer has.
    window.Zoom(0.5, 1.0);
    EXPECT_LT(table.Model().Total(), kRows);
    const std::int64_t dropped = kRows - table.Model().Total();
    EXPECT_EQ(table.TopRow(), top - dropped);
    EXPECT_EQ(table.CurrentRow(), top + 5 - dropped);
    EXPECT_EQ(Cell(table, table.currentIndex().row(), CTrendTableModel::kVoltage).toStdString(),
              Volts(top + 5).toStdString());
    EXPECT_EQ(Cell(table, table.rowAt(0), CTrendTableModel::kVoltage).toStdString(),
              Volts(top).toStdString());
}

// A store of two meters: the table and the summary read the one the window shows.
TEST(TrendTableMetersTest, TheTableHasTheChosenMetersReadingsAlone) {
    TestProfile profile;
    const std::string store = profile.WorkFile(QStringLiteral("two.sqlite")).toStdString();
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // The supply's 300 readings overlap the load's 200.
    ImportCapture(store, now - 2 * kDayMs, RisingCapture(profile, "supply.bin", 5000, 300),
                  "supply");
    ImportCapture(store, now - 2 * kDayMs + 10000, RisingCapture(profile, "load.bin", 9000, 200),
                  "load");
    CTrendHistory history;
    CTrendWindow window(history, '.');
    ASSERT_EQ(window.SetHistory(QString::fromStdString(store)).toStdString(), "");
    window.SetSpanIndex(kEverything);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.SetTableShown(true);
    window.Refresh();
    const CTrendTable& table = *window.Table();

    QComboBox& list = *window.MeterBar()->MeterList();
    const struct {
        const char* meter;
        int rows;
        const char* first;
        const char* last;
    } meters[] = {{"load", 200, "9.000", "9.199"}, {"supply", 300, "5.000", "5.299"}};
    for (const auto& meter : meters) {
        SCOPED_TRACE(meter.meter);
        const int index = list.findText(QString::fromLatin1(meter.meter));
        ASSERT_GE(index, 0);
        list.setCurrentIndex(index);
        emit list.activated(index);
        window.Refresh();
        ASSERT_EQ(table.model()->rowCount(), meter.rows);
        EXPECT_EQ(Cell(table, 0, CTrendTableModel::kVoltage), QString::fromLatin1(meter.first));
        EXPECT_EQ(Cell(table, meter.rows - 1, CTrendTableModel::kVoltage),
                  QString::fromLatin1(meter.last));
        EXPECT_EQ(window.SummaryText(0, 0), QString::number(meter.rows));
        EXPECT_EQ(window.SummaryText(0, 1), QString::fromLatin1(meter.first));
    }
}

// Without a store the table reads the kept hour; live, it stays at its newest row.
TEST(TrendTableHistoryTest, TheLiveViewAddsTheNewestReadingsAtTheBottom) {
    CSettableClock clock(std::chrono::system_clock::time_point(std::chrono::hours(500000)));
    CTrendHistory history;
    const auto add = [&](int millivolts) {
        const Stamp at = clock.Now();
        MeterReading reading;
        reading.voltageLetter = 'C';
        reading.voltage = millivolts;
        reading.voltageMark = '+';
        history.Add(WallMs(at), MonotonicMs(at), reading);
        clock.Advance(std::chrono::milliseconds(200));
    };
    // Two minutes: the last one is in view.
    for (int n = 0; n < 600; ++n) {
        add(1000 + n);
    }
    CTrendWindow window(history, '.', nullptr, clock);
    window.SetSpanIndex(0);  // Last 1 minute
    window.resize(window.NeededSize());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.SetTableShown(true);
    window.Refresh();
    CTrendTable& table = *window.Table();
    // From 60 s before the present, which is a step after the last reading.
    const int inView = 300;
    ASSERT_EQ(table.model()->rowCount(), inView);
    EXPECT_EQ(Cell(table, inView - 1, CTrendTableModel::kVoltage), QStringLiteral("1.599"));
    EXPECT_EQ(Cell(table, 0, CTrendTableModel::kVoltage), QStringLiteral("1.300"));
    ASSERT_EQ(table.verticalScrollBar()->value(), table.verticalScrollBar()->maximum());

    for (int n = 600; n < 610; ++n) {
        add(1000 + n);
    }
    window.Refresh();
    ASSERT_EQ(table.model()->rowCount(), inView);
    EXPECT_EQ(Cell(table, inView - 1, CTrendTableModel::kVoltage), QStringLiteral("1.609"));
    EXPECT_EQ(table.verticalScrollBar()->value(), table.verticalScrollBar()->maximum());
    EXPECT_EQ(Cell(table, table.rowAt(table.viewport()->height() - 2), CTrendTableModel::kVoltage),
              QStringLiteral("1.609"));
}

}  // namespace
