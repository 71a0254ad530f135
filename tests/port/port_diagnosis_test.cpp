// SPDX-License-Identifier: MIT
#include <QSerialPort>

#include "pty_fixture.h"

namespace {

using PortDiagnosisTest = PortTest;

// The reason must name what the user can act on; the wording around it may change.
TEST_F(PortDiagnosisTest, NotReadyReasonNamesTheCause) {
    PseudoTerminal pty;
    Link(1, pty.SlavePath());
    Link(2, "/nonexistent/ttyUSB7");
    Link(3, pty.SlavePath());
    CMeterPort holder;
    CMeterPort port;

    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortReady);
    EXPECT_TRUE(port.NotReadyReason().isEmpty());

    const struct {
        int portNumber;
        const char* mentions;
    } cases[] = {
        {0, "not one of 1 to 9"},
        {10, "not one of 1 to 9"},
        {2, "No device at"},
        {2, "/nonexistent/ttyUSB7"},
        {3, "busy"},  // port 1 below holds the same line
    };
    port.OpenPort(0);
    holder.OpenPort(1);
    ASSERT_EQ(holder.GetState(), kPortReady);
    for (const auto& c : cases) {
        port.OpenPort(c.portNumber);
        ASSERT_EQ(port.GetState(), kPortNotOpen) << c.portNumber;
        EXPECT_TRUE(port.NotReadyReason().contains(QLatin1String(c.mentions)))
            << c.portNumber << ": " << port.NotReadyReason().toStdString();
    }
}

TEST_F(PortDiagnosisTest, RefusedLineSettingsAndALostDevice) {
    PseudoTerminal pty;
    Link(4, pty.SlavePath());
    PortSetupSteps steps = PortSetupSteps::Defaults();
    steps.applyLineSettings = [](QSerialPort&) { return false; };
    CMeterPort refusing(nullptr, steps);
    refusing.OpenPort(4);
    ASSERT_EQ(refusing.GetState(), kPortNotConfigured);
    EXPECT_TRUE(refusing.NotReadyReason().contains(QLatin1String("refused the line settings")))
        << refusing.NotReadyReason().toStdString();
    refusing.OpenPort(0);  // lets go of the line

    CMeterPort port;
    port.OpenPort(4);
    ASSERT_EQ(port.GetState(), kPortReady);
    pty.CloseMaster();
    ReadAtLeast(port, 1, std::chrono::seconds(2));
    ASSERT_TRUE(port.IsLost());
    EXPECT_TRUE(port.NotReadyReason().contains(QLatin1String("trying again")))
        << port.NotReadyReason().toStdString();
}

}  // namespace
