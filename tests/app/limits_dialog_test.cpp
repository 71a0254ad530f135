// SPDX-License-Identifier: MIT
// The Limits dialog from the main window's menu: bad input is said in the dialog and nothing of
// it is taken; good input is watched at once and kept in the profile's own section.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>

#include "alarms/limit_text.h"
#include "app/limits_dialog.h"
#include "app/profile_file.h"
#include "dialog_fixture.h"

namespace {

struct RowInput {
    int row;  // 0 voltage low, 1 voltage high, 2 current low, ...
    const char* limit;
    const char* hysteresis = "";
    int delay = 1;
    int recording = 0;
    const char* command = nullptr;  // run a command when set
};

void Type(CLimitsDialog& dialog, const RowInput& input) {
    const CLimitsDialog::Row& row = dialog.Rows().at(input.row);
    row.limit->setText(QString::fromUtf8(input.limit));
    row.hysteresis->setText(QString::fromUtf8(input.hysteresis));
    row.delay->setValue(input.delay);
    row.recording->setCurrentIndex(input.recording);
    row.runCommand->setChecked(input.command != nullptr);
    row.command->setText(QString::fromUtf8(input.command != nullptr ? input.command : ""));
}

class LimitsDialogTest : public MeterDialogTest {
  protected:
    // Opens Limits from the window menu and, once it is up, types `inputs` and presses OK; then
    // `after` looks at it, and it is cancelled if OK left it open.
    void RunLimits(const std::vector<RowInput>& inputs,
                   const std::function<void(CLimitsDialog&)>& after) {
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CLimitsDialog*>(modal);
            if (dialog == nullptr) {
                return false;
            }
            for (const RowInput& input : inputs) {
                Type(*dialog, input);
            }
            dialog->accept();
            after(*dialog);
            if (dialog->isVisible()) {
                dialog->reject();
            }
            return true;
        });
        QAction* entry = nullptr;
        for (QAction* action : dialog->SystemMenu()->actions()) {
            if (action->text() == QStringLiteral("&Limits...")) {
                entry = action;
            }
        }
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    }
    std::vector<std::string> Watched() {
        std::vector<std::string> texts;
        for (const LimitSetting& limit : dialog->LimitsPresenter().Limits()) {
            texts.push_back(FormatLimit(limit));
        }
        return texts;
    }
    QString ProfileEntry(const QString& key) {
        QSettings file(ProfilePath(), QSettings::IniFormat);
        return file.value(key).toString();
    }
};

TEST_F(LimitsDialogTest, BadInputIsSaidInTheDialogAndNothingIsTaken) {
    Start();
    const std::vector<std::string> before = {"voltage<3"};
    RunLimits({{0, "3"}}, [](CLimitsDialog& limits) { EXPECT_FALSE(limits.isVisible()); });
    ASSERT_EQ(Watched(), before);
    const QString savedLow = ProfileEntry(QStringLiteral("Limits/VoltageLow"));
    ASSERT_EQ(savedLow, QStringLiteral("voltage<3"));

    const struct {
        const char* name;
        std::vector<RowInput> inputs;
        const char* message;
    } cases[] = {
        {"not a number",
         {{1, "4.2", "", 1}, {2, "lots"}},
         "The limit \"lots\" of current is not a number of A."},
        {"low above high",
         {{0, "4.2"}, {1, "3.0"}},
         "The low limit of voltage, 4.2 V, is not below its high limit, 3 V."},
        {"hysteresis wider than the band",
         {{0, "3.0"}, {1, "4.2", "1.5"}},
         "The hysteresis of the high limit of voltage, 1.5 V, is not smaller than the band "
         "between the limits, 1.2 V."},
        {"hysteresis not a number", {{4, "1", "x"}}, "The hysteresis \"x\" is not a number of W"},
        {"command missing", {{3, "2", "", 1, 0, "  "}}, "The command is empty."},
        {"command not there",
         {{3, "2", "", 1, 0, "no-such-alarm-program --now"}},
         "The command \"no-such-alarm-program\" is not a program that can be run"},
        {"a decimal comma", {{0, "3,5"}}, "The limit \"3,5\" of voltage has a comma"},
        {"a unit of another channel",
         {{0, "3 A"}},
         "The limit \"3 A\" of voltage is not a number of V."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunLimits(c.inputs, [&](CLimitsDialog& limits) {
            EXPECT_TRUE(limits.isVisible()) << "OK refused";
            EXPECT_NE(limits.Message().indexOf(QString::fromUtf8(c.message)), -1)
                << limits.Message().toStdString();
            EXPECT_TRUE(limits.findChild<QLabel*>(QStringLiteral("message"))->isVisible());
        });
        // Nothing of it is watched or kept: the good rows beside the bad one neither.
        EXPECT_EQ(Watched(), before);
        EXPECT_EQ(ProfileEntry(QStringLiteral("Limits/VoltageLow")), savedLow);
        EXPECT_EQ(ProfileEntry(QStringLiteral("Limits/VoltageHigh")), QString());
        EXPECT_EQ(ProfileEntry(QStringLiteral("Limits/CurrentHigh")), QString());
    }
}

TEST_F(LimitsDialogTest, GoodLimitsAreWatchedAtOnceAndKeptBesideTheSettings) {
    Start();
    const QString settingsBefore = ProfileEntry(QStringLiteral("TolvexUSB/Port"));
    RunLimits({{0, "3.0", "0.1", 3, 1}, {3, "500mA", "", 1, 0, "true"}},
              [](CLimitsDialog& limits) { EXPECT_FALSE(limits.isVisible()); });
    const std::vector<std::string> expected = {"voltage<3,hysteresis=0.1,delay=3,stop-recording",
                                               "current>0.5,command=true"};
    EXPECT_EQ(Watched(), expected);
    EXPECT_EQ(ProfileEntry(QStringLiteral("Limits/VoltageLow")),
              QStringLiteral("voltage<3,hysteresis=0.1,delay=3,stop-recording"));
    EXPECT_EQ(ProfileEntry(QStringLiteral("TolvexUSB/Port")), settingsBefore);

    // A window started afterwards watches them from the start, and the dialog shows them.
    dialog.reset();
    Start();
    EXPECT_EQ(Watched(), expected);
    RunLimits({}, [](CLimitsDialog& limits) {
        EXPECT_EQ(limits.Rows()[0].limit->text(), QStringLiteral("3"));
        EXPECT_EQ(limits.Rows()[0].delay->value(), 3);
        EXPECT_EQ(limits.Rows()[3].command->text(), QStringLiteral("true"));
    });
}

}  // namespace
