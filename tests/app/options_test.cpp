// SPDX-License-Identifier: MIT
#include <QMessageBox>
#include <QRadioButton>

#include "app/options_dialog.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;

// Drives the options dialog as a user would and checks the outcome in three places: the session's
// settings, the text of the stored profile and the port label. OnOptions() returns only when the
// dialog has closed, so each test arms WhenOptionsShow() first and calls OnOptions() after it. The
// edit runs in between, inside the dialog's own event loop, and hands values out through captured
// locals that are checked afterwards.
class OptionsTest : public MeterDialogTest {
  protected:
    // Edits the options dialog once it shows, then presses OK (or cancels).
    void WhenOptionsShow(const std::function<void(COptionsDialog&)>& edit, bool confirm = true) {
        // Both are captured by value because the watcher runs after WhenOptionsShow() has
        // returned, when references to its parameters would dangle.
        WhenModal([edit, confirm](QWidget* w) {
            auto* options = qobject_cast<COptionsDialog*>(w);
            if (options == nullptr) {
                return false;
            }
            edit(*options);
            if (confirm) {
                Click(options->Control(Id::kOk));
            } else {
                options->reject();
            }
            return true;
        });
    }
    static bool Checked(COptionsDialog& d, int id) {
        // The id must name a radio button: for another kind of widget the cast yields null, and
        // the result is used directly.
        return qobject_cast<QRadioButton*>(d.Control(id))->isChecked();
    }
    static QString Field(COptionsDialog& d, int id) {
        return qobject_cast<QLineEdit*>(d.Control(id))->text();
    }
};

TEST_F(OptionsTest, ChangingOnlyThePeriodSavesAllFourAndLeavesThePortOpen) {
    Pty first;
    Pty second;
    profile.LinkPort(1, first.SlavePath());
    Start();
    ASSERT_EQ(Text(Id::kPortStatus), "Ready...");
    // A reopen would now reach the second line.
    profile.LinkPort(1, second.SlavePath());

    QString shownPeriod;
    WhenOptionsShow([&](COptionsDialog& d) {
        shownPeriod = Field(d, Id::kPeriod);
        SetEdit(d.Control(Id::kPeriod), "5");
    });
    dialog->OnOptions();
    EXPECT_EQ(shownPeriod, "10");
    EXPECT_EQ(dialog->Presenter().Settings().period, 5);
    const std::string stored = profile.ReadProfile();
    for (const char* entry : {"FileName=VArecord.txt", "Period=5", "Port=1", "Separator=46"}) {
        EXPECT_NE(stored.find(entry), std::string::npos) << entry << " in\n" << stored;
    }

    const Frame frame = SampleFrame();
    first.Write(OnWire(frame));
    EXPECT_TRUE(PollUntil([&] { return dialog->Session().FreshData(); }));
    EXPECT_EQ(Text(Id::kPortStatus), "Ready...");
}

// OK with the same number leaves the port to the poll cycle's retry, which takes the device
// silently once it is there.
TEST_F(OptionsTest, AnUnchangedPortThatFailedIsNotReopenedByOkButByTheRetry) {
    Start();
    ASSERT_EQ(port->GetState(), PortState::kNotOpen);
    Pty line;
    profile.LinkPort(1, line.SlavePath());  // the device is there now
    WhenOptionsShow([](COptionsDialog& d) { SetEdit(d.Control(Id::kPeriod), "2"); });
    dialog->OnOptions();
    EXPECT_EQ(dialog->Presenter().Settings().period, 2);
    EXPECT_EQ(port->GetState(), PortState::kNotOpen);
    EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");

    ASSERT_TRUE(PollUntil([&] { return Text(Id::kPortStatus) == "Ready..."; }));
    EXPECT_TRUE(warnings.texts.empty());
}

// One change away from port 1. When present is set, newPort is linked to a second pseudo-terminal;
// otherwise it is unplugged. The label is the port status expected after OK.
struct PortChange {
    const char* name;
    int newPort;
    bool present;
    const char* label;
};

// GoogleTest finds this overload by the argument's type and prints "to port 3" for a parameter
// instead of its raw bytes.
void PrintTo(const PortChange& c, std::ostream* out) {
    auto& os = *out;
    os << "to port " << c.newPort;
}

// WithParamInterface adds the parameter to a fixture that is already a test class; TestWithParam
// would bring in a second Test base.
class PortChangeTest : public OptionsTest, public ::testing::WithParamInterface<PortChange> {};

TEST_P(PortChangeTest, ReopensAndUpdatesTheLabel) {
    Pty first;
    Pty other;
    profile.LinkPort(1, first.SlavePath());
    if (GetParam().present) {
        profile.LinkPort(GetParam().newPort, other.SlavePath());
    } else {
        profile.UnplugPort(GetParam().newPort);
    }
    Start();
    ASSERT_EQ(Text(Id::kPortStatus), "Ready...");

    WhenOptionsShow([](COptionsDialog& d) {
        SetEdit(d.Control(Id::kPort), QString::number(GetParam().newPort));
    });
    dialog->OnOptions();
    EXPECT_EQ(dialog->Presenter().Settings().port, GetParam().newPort);
    EXPECT_EQ(Text(Id::kPortStatus), GetParam().label);
    EXPECT_NE(profile.ReadProfile().find("Port=" + std::to_string(GetParam().newPort)),
              std::string::npos);

    // Port 1 was closed even when the new one failed: someone else can take it now.
    CMeterPort elsewhere;
    elsewhere.OpenPort(1);
    EXPECT_EQ(elsewhere.GetState(), PortState::kReady);

    if (GetParam().present) {
        other.Write(OnWire(SampleFrame()));
        EXPECT_TRUE(PollUntil([&] { return dialog->Session().FreshData(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, PortChangeTest,
                         ::testing::Values(PortChange{"ToAPresentOne", 3, true, "Ready..."},
                                           PortChange{"ToAnAbsentOne", 4, false, "Not ready!"}),
                         CaseName());

TEST_F(OptionsTest, AStoredSemicolonShowsAsCommaAndIsSavedAsComma) {
    profile.WriteProfile("[TolvexUSB]\nSeparator=59\n");
    Start();
    ASSERT_EQ(dialog->Presenter().Settings().separator, ';');
    bool dot = true;
    bool comma = false;
    WhenOptionsShow([&](COptionsDialog& d) {
        dot = Checked(d, Id::kDot);
        comma = Checked(d, Id::kComma);
    });
    dialog->OnOptions();
    EXPECT_FALSE(dot);
    EXPECT_TRUE(comma);
    EXPECT_EQ(dialog->Presenter().Settings().separator, ',');
    EXPECT_NE(profile.ReadProfile().find("Separator=44"), std::string::npos);

    // Back to the dot; the next frame uses it.
    WhenOptionsShow([](COptionsDialog& d) { Click(d.Control(Id::kDot)); });
    dialog->OnOptions();
    EXPECT_EQ(dialog->Presenter().Settings().separator, '.');
    dialog->Session().ProcessFrame(SampleFrame());
    EXPECT_EQ(Text(Id::kVoltageDisplay).contains(','), false);
}

TEST_F(OptionsTest, CancellingAfterEditingChangesNothing) {
    Start();
    WhenOptionsShow(
        [](COptionsDialog& d) {
            SetEdit(d.Control(Id::kPeriod), "99");
            SetEdit(d.Control(Id::kFileName), "other.txt");
        },
        false);
    dialog->OnOptions();
    EXPECT_EQ(dialog->Presenter().Settings().period, 10);
    EXPECT_EQ(dialog->Presenter().Settings().fileName, "VArecord.txt");
    EXPECT_EQ(profile.ReadProfile(), "");
}

TEST_F(OptionsTest, AnOutOfRangeStoredPeriodIsShownAndMustBeCorrected) {
    profile.WriteProfile("[TolvexUSB]\nPeriod=5000\n");
    Start();
    std::vector<QString> notices;
    QString shown;
    WhenOptionsShow([&](COptionsDialog& d) {
        shown = Field(d, Id::kPeriod);
        d.SetNoticeSink([&](QWidget*, const QString& text) { notices.push_back(text); });
        Click(d.Control(Id::kOk));
        EXPECT_TRUE(d.isVisible());
        SetEdit(d.Control(Id::kPeriod), "3600");
    });
    dialog->OnOptions();
    EXPECT_EQ(shown, "5000");
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(dialog->Presenter().Settings().period, 3600);
}

TEST_F(OptionsTest, AboutAppliesAndSavesNothing) {
    profile.WriteProfile("[TolvexUSB]\nPeriod=7\n");
    Start();
    QString name = "?";
    QString period;
    QString portText;
    bool anyRadio = true;
    QString notice;
    QString noticeCaption;
    bool stayedOpen = false;
    WhenModal([&](QWidget* w) {
        auto* about = qobject_cast<COptionsDialog*>(w);
        if (about == nullptr) {
            return false;
        }
        name = Field(*about, Id::kFileName);
        period = Field(*about, Id::kPeriod);
        portText = Field(*about, Id::kPort);
        anyRadio = Checked(*about, Id::kDot) || Checked(*about, Id::kComma);
        // The real notice box: closed by the next watcher.
        WhenModal([&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            if (message == nullptr) {
                return false;
            }
            notice = message->text();
            noticeCaption = message->windowTitle();
            message->accept();
            return true;
        });
        Click(about->Control(Id::kOk));
        stayedOpen = about->isVisible();
        SetEdit(about->Control(Id::kPeriod), "20");
        SetEdit(about->Control(Id::kPort), "5");
        SetEdit(about->Control(Id::kFileName), "about.txt");
        Click(about->Control(Id::kOk));
        return true;
    });
    dialog->OnAbout();
    EXPECT_EQ(name, "");
    EXPECT_EQ(period, "0");
    EXPECT_EQ(portText, "0");
    EXPECT_FALSE(anyRadio);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(notice.isEmpty());
    EXPECT_EQ(noticeCaption, "TolvexUSB");
    EXPECT_EQ(dialog->Presenter().Settings().period, 7);
    EXPECT_EQ(dialog->Presenter().Settings().port, 1);
    EXPECT_EQ(dialog->Presenter().Settings().fileName, "VArecord.txt");
    EXPECT_EQ(profile.ReadProfile(), "[TolvexUSB]\nPeriod=7\n");
}

}  // namespace

namespace {

namespace Id = ControlId;

// The label keeps its text; its tooltip says why and is cleared once the port is ready.
TEST_F(OptionsTest, PortLabelTooltipSaysWhyTheLineIsNotReady) {
    auto line = std::make_unique<Pty>();
    // The link exists but its target does not, so opening fails and the tooltip can name the
    // target.
    profile.LinkPort(2, "/nonexistent/ttyUSB5");
    profile.LinkPort(3, line->SlavePath());
    profile.WriteProfile("[TolvexUSB]\nPort=2\n");
    Start();
    QWidget* label = dialog->Control(Id::kPortStatus);
    EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");
    EXPECT_TRUE(label->toolTip().contains("/nonexistent/ttyUSB5"))
        << label->toolTip().toStdString();

    // Another number whose line is held elsewhere: still state 0, but another reason. The port
    // field's tooltip names the device the typed number maps to.
    CMeterPort holder;
    // Takes the line of port 3 before the dialog tries it, which makes that attempt fail as busy.
    holder.OpenPort(3);
    QString portFieldTip;
    WhenOptionsShow([&](COptionsDialog& d) {
        SetEdit(d.Control(Id::kPort), "3");
        // Read before OK is pressed: the tooltip follows the typed text, not the saved port.
        portFieldTip = d.Control(Id::kPort)->toolTip();
    });
    dialog->OnOptions();
    EXPECT_TRUE(portFieldTip.contains(profile.LinkPath(3))) << portFieldTip.toStdString();
    // Under it, the devices present, each with the port numbers that open it.
    EXPECT_TRUE(portFieldTip.contains(QString::fromStdString(line->SlavePath() + "  port 3")))
        << portFieldTip.toStdString();
    EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");
    EXPECT_TRUE(label->toolTip().contains("busy")) << label->toolTip().toStdString();

    // Moving the holder to port 0 makes it give up the line of port 3.
    holder.OpenPort(0);
    // The detour over port 2 is needed because OK with an unchanged number does not reopen the
    // port. Going from 3 to 2 and back to 3 forces a fresh attempt.
    WhenOptionsShow([](COptionsDialog& d) { SetEdit(d.Control(Id::kPort), "2"); });
    dialog->OnOptions();
    WhenOptionsShow([](COptionsDialog& d) { SetEdit(d.Control(Id::kPort), "3"); });
    dialog->OnOptions();
    EXPECT_EQ(Text(Id::kPortStatus), "Ready...");
    EXPECT_TRUE(label->toolTip().isEmpty()) << label->toolTip().toStdString();

    line->CloseMaster();
    // The loss of the line is noticed by the running cycles, not by CloseMaster() itself, hence
    // the wait.
    ASSERT_TRUE(PollUntil([&] { return Text(Id::kPortStatus) == "Not ready!"; }));
    // A pseudo-terminal that went away waits for its link to be made anew.
    EXPECT_TRUE(label->toolTip().contains("linked anew")) << label->toolTip().toStdString();
}

}  // namespace
