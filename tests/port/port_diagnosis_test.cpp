// SPDX-License-Identifier: MIT
#include <QTemporaryDir>

#include "pty_fixture.h"

namespace {

using namespace std::chrono_literals;
using PortDiagnosisTest = PortTest;

// Puts ports over pseudo-terminals into missing, busy, non-serial, refused and lost conditions and
// checks that the reason text holds the expected fragments. This helper searches for each fragment
// on its own, so their order in the text does not matter and an empty list matches any text. The
// first test uses one port object for all its cases, so a reason left over from an earlier open
// would show up.
bool Mentions(const std::string& reason, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (reason.find(word) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// The reason must name what the user can act on, and the device a link leads to rather than
// only the link; the wording around it may change.
TEST_F(PortDiagnosisTest, NotReadyReasonNamesTheCauseAndTheDevice) {
    Pty pty;
    Pty held;
    Link(2, "/nonexistent/ttyUSB7");
    Link(3, held.SlavePath());
    Link(5, "/dev/null");
    CMeterPort holder;
    // Links 1 and 3 lead to the same terminal: the holder takes it through 1, so opening 3 later
    // finds it busy.
    Link(1, held.SlavePath());
    holder.OpenPort(1);
    ASSERT_EQ(holder.GetState(), PortState::kReady);
    const std::string link = LinkPath(2);

    const struct {
        int portNumber;
        std::vector<std::string> mentions;
    } cases[] = {
        {0, {"not one of 1 to 9"}},
        {10, {"not one of 1 to 9"}},
        {2, {"No device at /nonexistent/ttyUSB7", link, "trying again every second"}},
        {3, {held.SlavePath() + " (where", "busy", "trying again every second"}},
        {5, {"/dev/null", "not a serial line", "trying again every second"}},
    };
    CMeterPort port;
    for (const auto& c : cases) {
        port.OpenPort(c.portNumber);
        ASSERT_EQ(port.GetState(), PortState::kNotOpen) << c.portNumber;
        EXPECT_TRUE(Mentions(port.NotReadyReason(), c.mentions))
            << c.portNumber << ": " << port.NotReadyReason();
    }
    // This is still the reason for port 5, the last case of the table; it must not end in a
    // doubled full stop.
    EXPECT_FALSE(port.NotReadyReason().ends_with("..")) << port.NotReadyReason();

    Link(4, pty.SlavePath());
    port.OpenPort(4);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    EXPECT_TRUE(port.NotReadyReason().empty());
}

TEST_F(PortDiagnosisTest, RefusedLineSettingsAndALostPseudoTerminal) {
    Pty pty;
    Link(4, pty.SlavePath());
    PortSetupSteps steps = PortSetupSteps::Defaults();
    steps.applyLineSettings = [](CSerialLine&) { return false; };
    CMeterPort refusing(nullptr, steps);
    refusing.OpenPort(4);
    ASSERT_EQ(refusing.GetState(), PortState::kNotConfigured);
    EXPECT_TRUE(Mentions(refusing.NotReadyReason(), {pty.SlavePath(), "refused the line settings"}))
        << refusing.NotReadyReason();
    EXPECT_FALSE(Mentions(refusing.NotReadyReason(), {"trying again"}))
        << "a port in state 1 is held, not retried";
    refusing.OpenPort(0);  // lets go of the line

    CMeterPort port;
    port.OpenPort(4);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    pty.CloseMaster();
    // No byte can come any more, so this runs to its 2 s deadline; it is here for the repeated
    // ReadBytes calls that let the port notice the loss.
    ReadAtLeast(port, 1, 2s);
    ASSERT_TRUE(port.IsRetrying());
    EXPECT_TRUE(Mentions(port.NotReadyReason(), {pty.SlavePath(), "linked anew"}))
        << port.NotReadyReason();
}

}  // namespace
