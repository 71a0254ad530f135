// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "app/options_dialog.h"
#include "resources/control_ids.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;

class OptionsDialogTest : public ::testing::Test {
  protected:
    OptionsDialogTest() {
        dialog.SetNoticeSink([this](QWidget*, const QString& text) { notices.push_back(text); });
    }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(dialog.Control(id)); }
    QRadioButton* Radio(int id) { return qobject_cast<QRadioButton*>(dialog.Control(id)); }
    void Fill(const QString& name, const QString& period, const QString& port) {
        Edit(Id::kFileName)->setText(name);
        Edit(Id::kPeriod)->setText(period);
        Edit(Id::kPort)->setText(port);
    }

    COptionsDialog dialog;
    std::vector<QString> notices;
};

TEST_F(OptionsDialogTest, ControlsShowTheMembers) {
    dialog.fileName = "rec.txt";
    dialog.period = 4000;  // out of range values are shown unchanged
    dialog.port = 2;
    dialog.separatorIndex = 1;
    dialog.DoDataExchange(false);
    EXPECT_EQ(Edit(Id::kFileName)->text(), "rec.txt");
    EXPECT_EQ(Edit(Id::kPeriod)->text(), "4000");
    EXPECT_EQ(Edit(Id::kPort)->text(), "2");
    EXPECT_FALSE(Radio(Id::kDot)->isChecked());
    EXPECT_TRUE(Radio(Id::kComma)->isChecked());

    dialog.separatorIndex = -1;
    dialog.DoDataExchange(false);
    EXPECT_FALSE(Radio(Id::kDot)->isChecked());
    EXPECT_FALSE(Radio(Id::kComma)->isChecked());
}

TEST_F(OptionsDialogTest, ConstructionValuesAreTheAboutBox) {
    dialog.DoDataExchange(false);
    EXPECT_EQ(Edit(Id::kFileName)->text(), "");
    EXPECT_EQ(Edit(Id::kPeriod)->text(), "0");
    EXPECT_EQ(Edit(Id::kPort)->text(), "0");
    EXPECT_EQ(dialog.separatorIndex, -1);
    EXPECT_EQ(dialog.windowTitle(), "TolvexUSB options");
}

struct BadInput {
    const char* name;
    const char* period;
    const char* port;
    int offendingField;
};

void PrintTo(const BadInput& c, std::ostream* out) {
    auto& os = *out;
    os << "period '" << c.period << "' port '" << c.port << "'";
}

class OptionsValidationTest : public OptionsDialogTest,
                              public ::testing::WithParamInterface<BadInput> {};

TEST_P(OptionsValidationTest, KeepsTheDialogOpenWithFocusOnTheField) {
    dialog.show();
    Fill("rec.txt", GetParam().period, GetParam().port);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(dialog.focusWidget(), dialog.Control(GetParam().offendingField));
    // The members are untouched by a refused exchange of that field.
    EXPECT_EQ(GetParam().offendingField == Id::kPeriod ? dialog.period : dialog.port, 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, OptionsValidationTest,
                         ::testing::Values(BadInput{"PeriodLetters", "abc", "1", Id::kPeriod},
                                           BadInput{"PeriodEmpty", "", "1", Id::kPeriod},
                                           BadInput{"PeriodZero", "0", "1", Id::kPeriod},
                                           BadInput{"PeriodOverLimit", "3601", "1", Id::kPeriod},
                                           BadInput{"PeriodFraction", "1.5", "1", Id::kPeriod},
                                           BadInput{"PeriodHuge", "99999999999", "1", Id::kPeriod},
                                           BadInput{"PortZero", "10", "0", Id::kPort},
                                           BadInput{"PortTen", "10", "10", Id::kPort},
                                           BadInput{"PortLetter", "10", "x", Id::kPort},
                                           // The first failing field is the one reported.
                                           BadInput{"BothBadPeriodFirst", "0", "0", Id::kPeriod}),
                         CaseName());

TEST_F(OptionsDialogTest, AcceptsTheRangeLimitsAndAnyFileName) {
    struct Good {
        const char* period;
        const char* port;
        int periodValue;
        int portValue;
    };
    for (const Good& g :
         {Good{"1", "1", 1, 1}, Good{"3600", "9", 3600, 9}, Good{" 42 ", "5", 42, 5}}) {
        COptionsDialog d;
        d.SetNoticeSink([this](QWidget*, const QString& text) { notices.push_back(text); });
        d.show();
        qobject_cast<QLineEdit*>(d.Control(Id::kFileName))->setText("");
        qobject_cast<QLineEdit*>(d.Control(Id::kPeriod))->setText(g.period);
        qobject_cast<QLineEdit*>(d.Control(Id::kPort))->setText(g.port);
        qobject_cast<QRadioButton*>(d.Control(Id::kComma))->setChecked(true);
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted) << g.period << " " << g.port;
        EXPECT_EQ(d.period, g.periodValue);
        EXPECT_EQ(d.port, g.portValue);
        EXPECT_EQ(d.fileName, "");
        EXPECT_EQ(d.separatorIndex, 1);
    }
    EXPECT_TRUE(notices.empty());
}

TEST_F(OptionsDialogTest, OnlyOkAndTheEditsAreTabStops) {
    std::vector<QWidget*> chain;
    QWidget* w = dialog.Control(Id::kOk);
    do {
        if (w->focusPolicy() & Qt::TabFocus) {
            chain.push_back(w);
        }
        w = w->nextInFocusChain();
    } while (w != dialog.Control(Id::kOk) && chain.size() < 20);
    EXPECT_EQ(chain,
              (std::vector<QWidget*>{dialog.Control(Id::kOk), dialog.Control(Id::kFileName),
                                     dialog.Control(Id::kPeriod), dialog.Control(Id::kPort)}));
}

}  // namespace

namespace {

TEST_F(OptionsDialogTest, PortFieldTooltipNamesTheDeviceOfTheTypedNumber) {
    dialog.SetPortDescriber(
        [](int n) { return n >= 1 && n <= 9 ? QStringLiteral("/dev/test%1").arg(n) : QString(); });
    const struct {
        const char* typed;
        const char* mentions;
    } cases[] = {{"3", "/dev/test3"}, {" 7 ", "/dev/test7"}, {"12", "1 to 9"}, {"x", "1 to 9"}};
    for (const auto& c : cases) {
        Edit(Id::kPort)->setText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(Edit(Id::kPort)->toolTip().contains(QLatin1String(c.mentions)))
            << c.typed << ": " << Edit(Id::kPort)->toolTip().toStdString();
    }

    // The devices present come under the one the typed number opens.
    Edit(Id::kPort)->setText(QStringLiteral("3"));
    dialog.SetDeviceList({QStringLiteral("/dev/ttyUSB2  port 3"), QStringLiteral("/dev/ttyACM0")});
    const QString tip = Edit(Id::kPort)->toolTip();
    EXPECT_LT(tip.indexOf(QLatin1String("/dev/test3")), tip.indexOf(QLatin1String("/dev/ttyUSB2")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QLatin1String("/dev/ttyUSB2  port 3\n/dev/ttyACM0")))
        << tip.toStdString();
    dialog.SetDeviceList({});
    EXPECT_TRUE(Edit(Id::kPort)->toolTip().contains(QLatin1String("No serial devices found")));
}

}  // namespace
