// SPDX-License-Identifier: MIT
#include "pty_fixture.h"

namespace {

using PortWarningTest = PortTest;

// Checks what OpenPort warns about when a setup step refuses, and the state it leaves. The steps
// are wrapped to run on a pseudo-terminal and then report the result a case asks for, while a
// recorder collects the warning texts and calls back at each one. Line settings come first and the
// read mode second, even after a refusal, and the port stays in kNotOpen until the warnings are
// over. In kNotConfigured it still holds its line.
struct RefusalCase {
    bool lineSettingsOk;
    bool readModeOk;
    std::vector<const char*> warnings;
    PortState state;
};

// A real line never refuses its settings on demand, so the steps are wrapped to refuse; they still
// run on the real device first.
TEST_F(PortWarningTest, RefusedStepsWarnInOrderBothAreTriedAndStateIsOne) {
    const RefusalCase cases[] = {
        {true, true, {}, PortState::kReady},
        {false, true, {"Not able to set COM parameters"}, PortState::kNotConfigured},
        {true, false, {"Not able to set Timeouts"}, PortState::kNotConfigured},
        {false,
         false,
         {"Not able to set COM parameters", "Not able to set Timeouts"},
         PortState::kNotConfigured},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineSettingsOk << c.readModeOk);
        Pty pty;
        Link(4, pty.SlavePath());
        std::vector<std::string> stepsRun;
        const PortSetupSteps real = PortSetupSteps::Defaults();
        PortSetupSteps steps;
        steps.applyLineSettings = [&](CSerialLine& s) {
            stepsRun.push_back("line");
            // The real step stands on the left of the && so that it runs even when the case asks
            // for a refusal.
            return real.applyLineSettings(s) && c.lineSettingsOk;
        };
        steps.applyReadMode = [&](CSerialLine& s) {
            stepsRun.push_back("read");
            return real.applyReadMode(s) && c.readModeOk;
        };
        WarningRecorder warnings;
        CMeterPort port(&warnings, steps);
        std::vector<PortState> stateDuringWarning;
        // Set after the port exists because it reads the port's state at the moment of each
        // warning.
        warnings.onWarning = [&] { stateDuringWarning.push_back(port.GetState()); };

        port.OpenPort(4);

        EXPECT_EQ(stepsRun, (std::vector<std::string>{"line", "read"}));
        // This must stop the test on a mismatch, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(warnings.texts.size(), c.warnings.size());
        for (std::size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_EQ(warnings.texts[i], c.warnings[i]);
            // The poll cycle keeps running behind the box and must not read yet.
            EXPECT_EQ(stateDuringWarning[i], PortState::kNotOpen);
        }
        EXPECT_EQ(port.GetState(), c.state);
    }
}

TEST_F(PortWarningTest, PortInStateOneIsStillHeldAndReleasedByTheNextOpen) {
    Pty pty;
    Link(1, pty.SlavePath());
    PortSetupSteps steps = PortSetupSteps::Defaults();
    steps.applyLineSettings = [](CSerialLine&) { return false; };
    WarningRecorder warnings;
    CMeterPort port(&warnings, steps);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kNotConfigured);

    CMeterPort other;
    other.OpenPort(1);
    EXPECT_EQ(other.GetState(), PortState::kNotOpen);
    port.OpenPort(0);
    other.OpenPort(1);
    EXPECT_EQ(other.GetState(), PortState::kReady);
}

}  // namespace
