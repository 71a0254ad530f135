// SPDX-License-Identifier: MIT
// The trend window opened from the main window at every desktop font from 9 to 16 points, with
// the main window in the middle of the screen and at two of its edges, on the screen of this run:
// CTest runs it on screens of a laptop's, a small and a full HD size at the scales 1, 1.5 and 2
// (the offscreen platform's configured screens, with frames round the windows).

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <string>

#include "tests/app/dialog_fixture.h"
#include "tests/support/least_covered.h"
#include "trend/trend_window.h"

namespace {

// The application's font as the test found it.
class FontRestorer {
  public:
    FontRestorer() : font_(QApplication::font()) {}
    ~FontRestorer() { QApplication::setFont(font_); }
    FontRestorer(const FontRestorer&) = delete;
    FontRestorer& operator=(const FontRestorer&) = delete;

  private:
    QFont font_;
};

// The main window's frame moved to where `place` puts it on `screen`.
using MainPlace = QRect (*)(QRect frame, const QRect& screen);

struct MainPosition {
    const char* name;
    MainPlace place;
};

constexpr MainPosition kMainPositions[] = {
    {"in the middle",
     [](QRect frame, const QRect& screen) {
         frame.moveCenter(screen.center());
         return frame;
     }},
    {"at the top left",
     [](QRect frame, const QRect& screen) {
         frame.moveTopLeft(screen.topLeft());
         return frame;
     }},
    {"at the right, lower down",
     [](QRect frame, const QRect& screen) {
         frame.moveTopRight({screen.right(), screen.top() + screen.height() / 4});
         return frame;
     }},
};

TEST_F(MeterDialogTest, TrendWindowStaysOnTheScreenAndCoversTheLeastOfTheMainWindowAtEveryFont) {
    const FontRestorer restore;
    for (int points = 9; points <= 16; ++points) {
        for (const MainPosition& position : kMainPositions) {
            QFont font = QApplication::font();
            font.setPointSize(points);
            QApplication::setFont(font);
            Start();
            // Values in mA, so that the current's title is at its widest when measured.
            dialog->Session().ProcessFrame(SampleFrame(false, 1));
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            const QRect screen = dialog->screen()->availableGeometry();
            const QRect main = position.place(dialog->frameGeometry(), screen);
            dialog->move(main.topLeft());
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->frameGeometry() == main; }, kWaitMs));

            dialog->OnTrend();
            CTrendWindow* trend = dialog->TrendWindow();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(trend));
            // Its first values, and the layout they may ask for, before it is measured.
            trend->Refresh();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QRect placed = trend->frameGeometry();
            const QSize frame = placed.size() - trend->size();
            QSize smallest = trend->NeededSize();
            // On a screen too low for it, it scrolls up and down beside its scroll bar.
            if (smallest.height() + frame.height() > screen.height()) {
                smallest.rwidth() += trend->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            }

            const std::string where = QStringLiteral(
                                          "%1 pt, main %2 %3x%4 at %5,%6 on %7x%8, "
                                          "trend %9x%10 at %11,%12, at least %13x%14")
                                          .arg(points)
                                          .arg(QString::fromLatin1(position.name))
                                          .arg(main.width())
                                          .arg(main.height())
                                          .arg(main.x())
                                          .arg(main.y())
                                          .arg(screen.width())
                                          .arg(screen.height())
                                          .arg(placed.width())
                                          .arg(placed.height())
                                          .arg(placed.x())
                                          .arg(placed.y())
                                          .arg(smallest.width())
                                          .arg(smallest.height())
                                          .toStdString();
            EXPECT_TRUE(screen.contains(placed)) << where;
            // Every control has the room it needs, unless the screen itself is smaller.
            EXPECT_TRUE(trend->width() >= smallest.width() || placed.width() == screen.width())
                << where;
            EXPECT_TRUE(trend->height() >= smallest.height() || placed.height() == screen.height())
                << where;
            // Scrolled only where the screen is smaller than it.
            const auto* scroll = trend->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_TRUE(!scroll->horizontalScrollBar()->isVisible() ||
                        placed.width() == screen.width())
                << where;
            EXPECT_TRUE(!scroll->verticalScrollBar()->isVisible() ||
                        placed.height() == screen.height())
                << where;
            // Beside the readings wherever it fits, else over as little of them as can be.
            EXPECT_LE(CoveredArea(placed, main), LeastCoveredArea(smallest + frame, screen, main))
                << where;

            trend->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->TrendWindow() == nullptr; }, kWaitMs));
            dialog.reset();
            port.reset();
        }
    }
}

}  // namespace
