// SPDX-License-Identifier: MIT
#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "app/options_dialog.h"
#include "recording/record_file.h"
#include "resources/resource_data.h"
#include "resources/template_builder.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;

// One way of ending the dialog by keyboard: the key to press and the value DoModal() must return
// for it. The name becomes part of the test's name through CaseName().
struct KeyCase {
    const char* name;
    Qt::Key key;
    int result;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    auto& os = *out;
    os << "key " << std::hex << c.key;
}

class EndKeyTest : public MeterDialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EndKeyTest, FocusStartsOnExitAndTheKeyEndsTheDialog) {
    port = std::make_unique<CMeterPort>(&warnings);
    dialog = std::make_unique<CMeterDialog>(*port);
    QWidget* focused = nullptr;
    WhenModal([&](QWidget* w) {
        // Once the window is active its focus has settled; before, a key would go elsewhere.
        if (w != dialog.get() || !dialog->isActiveWindow() ||
            QApplication::focusWidget() == nullptr) {
            return false;
        }
        focused = QApplication::focusWidget();
        QTest::keyClick(focused, GetParam().key);
        return true;
    });
    EXPECT_EQ(dialog->DoModal(), GetParam().result);
    EXPECT_EQ(focused, dialog->Control(Id::kExit));
    EXPECT_FALSE(dialog->TimersRunning());
}

INSTANTIATE_TEST_SUITE_P(Keys, EndKeyTest,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, QDialog::Accepted},
                                           KeyCase{"Enter", Qt::Key_Enter, QDialog::Accepted},
                                           KeyCase{"Escape", Qt::Key_Escape, QDialog::Rejected}),
                         CaseName());

TEST_F(MeterDialogTest, TheCloseBoxEndsTheDialogAndClosesTheRecord) {
    // Written before the port and the dialog exist, so that the period of 1 is there whenever they
    // read the profile. With it a single status tick is enough to put a line into the record.
    profile.WriteProfile("[TolvexUSB]\nPeriod=1\n");
    port = std::make_unique<CMeterPort>(&warnings);
    dialog = std::make_unique<CMeterDialog>(*port);
    WhenModal([&](QWidget* w) {
        if (w != dialog.get()) {
            return false;
        }
        // The order matters: recording must be on and a frame processed before the tick, or the
        // tick has no reading to write. Closing follows while the recording still runs, so it is
        // the close that has to finish the file.
        dialog->StartRecord();
        dialog->Session().ProcessFrame(SampleFrame());
        dialog->OnStatusTick();
        w->close();
        return true;
    });
    EXPECT_EQ(dialog->DoModal(), QDialog::Rejected);
    EXPECT_FALSE(dialog->TimersRunning());
    QFile record(profile.WorkFile("VArecord.txt"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        record.readAll().endsWith(QByteArray::fromStdString(dialog->Session().RecordLine())));
    CRecordFile other;  // the lock went with the close
    EXPECT_TRUE(other.Create(profile.WorkFile("VArecord.txt").toStdString()));
}

// Starting from Exit, three presses go through Options, Start and back to Exit. The fourth must
// give Options again, which shows that the order is a closed ring and that no other widget takes
// the focus in between.
TEST_F(MeterDialogTest, TabVisitsTheEnabledButtonsInTemplateOrder) {
    Start();
    dialog->show();
    // Qt reports no focus widget until the window is active, and the key clicks below go to
    // whatever focusWidget() returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->Control(Id::kExit)->setFocus();
    std::vector<QWidget*> visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{
                           dialog->Control(Id::kOptions), dialog->Control(Id::kStartRecord),
                           dialog->Control(Id::kExit), dialog->Control(Id::kOptions)}));
}

TEST_F(MeterDialogTest, WindowMenuEndsWithASeparatorAndTheAboutEntry) {
    Start();
    const QList<QAction*> actions = dialog->SystemMenu()->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions.back()->text(), "&About TolvexUSB...");
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());

    // The entry opens the options dialog as the About box, which tells the build's version.
    bool sawAbout = false;
    QStringList versionLines;
    // Set up before the trigger, since the About box is expected to have come and gone by the time
    // trigger() returns: sawAbout is checked straight after it.
    WhenModal([&](QWidget* w) {
        auto* about = qobject_cast<COptionsDialog*>(w);
        if (about == nullptr) {
            return false;
        }
        sawAbout = qobject_cast<QLineEdit*>(about->Control(Id::kPeriod))->text() == "0";
        for (const QLabel* label : about->findChildren<QLabel*>()) {
            // Only labels the user can see count. Should two of them mention a version, the join
            // below puts a bar between their texts and the comparison fails, so exactly one such
            // line is accepted.
            if (label->text().contains("Version") && label->isVisible()) {
                versionLines << label->text();
            }
        }
        about->reject();
        return true;
    });
    actions.back()->trigger();
    EXPECT_TRUE(sawAbout);
    EXPECT_EQ(versionLines.join('|').toStdString(), "TolvexUSB Version " TOLVEX_VERSION);
}

TEST_F(MeterDialogTest, WindowMenuOpensFromMouseKeyboardAndShiftF10) {
    Start();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QMenu* menu = dialog->SystemMenu();
    const std::vector<std::function<void()>> ways = {
        [&] {
            QWidget* label = dialog->Control(Id::kMeterStatus);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    label->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(label, &event);
        },
        // The window system turns the Menu key into this event for the focused widget.
        [&] {
            QWidget* exitButton = dialog->Control(Id::kExit);
            QContextMenuEvent event(QContextMenuEvent::Keyboard, exitButton->rect().center(),
                                    exitButton->mapToGlobal(exitButton->rect().center()));
            QApplication::sendEvent(exitButton, &event);
        },
        [&] { QTest::keyClick(dialog->Control(Id::kExit), Qt::Key_F10, Qt::ShiftModifier); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        dialog->Control(Id::kExit)->setFocus();
        ways[i]();
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kWaitMs)) << "way " << i;
        menu->hide();
    }
}

TEST_F(MeterDialogTest, FixedSizeWithMinimiseButtonIconAndCaption) {
    Start();
    EXPECT_EQ(dialog->windowTitle(), "TolvexUSB");
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The window type is a field of several bits, and Qt::Dialog contains the bit of Qt::Window.
    // Comparing the whole masked field tells a plain window from a dialog, which a test of the
    // single bit would not.
    EXPECT_EQ(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_FALSE(dialog->windowIcon().isNull());
    // An icon can be non-null and still have nothing to draw, so a pixmap is asked for too.
    EXPECT_FALSE(dialog->windowIcon().pixmap(32, 32).isNull());
    // One icon for every window that shows it, so that each of its sizes is drawn once.
    EXPECT_EQ(dialog->windowIcon().cacheKey(), LoadResourceIcon(ResourceId::kAppIcon).cacheKey());
    // The template's rectangles in the units of the dialog's own font.
    const DialogBaseUnits units = BaseUnitsFor(dialog->font());
    EXPECT_EQ(dialog->size(), ToPixels(units, 0, 0, 168, 178).size());
    EXPECT_EQ(dialog->Control(Id::kExit)->geometry(), ToPixels(units, 7, 155, 74, 16));
    EXPECT_EQ(dialog->Control(Id::kRecordCount)->geometry(), ToPixels(units, 120, 105, 35, 10));
    // The reading displays use the large font, the rest the dialog font.
    EXPECT_GT(dialog->Control(Id::kVoltageDisplay)->font().pointSize(),
              2 * dialog->Control(Id::kMeterStatus)->font().pointSize());
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. In the third case x is 13 * 7 / 4 = 22.75, giving 23, and y is 15 * 15 / 8 = 28.125,
// giving 28, so both directions of rounding are covered.
TEST(DialogUnitsTest, ConvertWithRoundingFromTheBaseUnits) {
    const struct {
        DialogBaseUnits units;
        QRect du;
        QRect px;
    } cases[] = {
        {{6, 13}, {7, 155, 74, 16}, {11, 252, 111, 26}},  // 10.5 -> 11, 251.875 -> 252
        {{8, 16}, {7, 155, 74, 16}, {14, 310, 148, 32}},  // twice the font, twice the layout
        {{7, 15}, {13, 15, 141, 27}, {23, 28, 247, 51}},
        {{6, 13}, {0, 0, 168, 178}, {0, 0, 252, 289}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToPixels(c.units, c.du.x(), c.du.y(), c.du.width(), c.du.height()), c.px);
    }
}

// The real sizes depend on the fonts installed, so only relations are checked. Doubling the point
// size may fall one pixel short of doubling the units because of rounding: a width of 6 may become
// 11.
TEST(DialogUnitsTest, BaseUnitsGrowWithTheFont) {
    const DialogBaseUnits small = BaseUnitsFor(TemplateFont("MS Sans Serif", 8));
    const DialogBaseUnits large = BaseUnitsFor(TemplateFont("MS Sans Serif", 16));
    EXPECT_GT(small.x, 0);
    EXPECT_GT(small.y, small.x);
    EXPECT_GE(large.x, 2 * small.x - 1);
    EXPECT_GE(large.y, 2 * small.y - 1);
}

}  // namespace
