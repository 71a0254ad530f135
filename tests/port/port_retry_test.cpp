// SPDX-License-Identifier: MIT
#include "pty_fixture.h"

namespace {

using namespace std::chrono_literals;
using PortRetryTest = PortTest;

// Pulls the plug on `pty` and lets the port notice.
void Unplug(CMeterPort& port, PseudoTerminal& pty) {
    pty.CloseMaster();
    for (int i = 0; i < 20 && port.GetState() != kPortNotOpen; ++i) {
        port.ReadBytes();
    }
    ASSERT_EQ(port.GetState(), kPortNotOpen);
    ASSERT_TRUE(port.IsLost());
}

TEST_F(PortRetryTest, LostPortComesBackSilentlyWhenItsLinkLeadsToANewLine) {
    auto before = std::make_unique<PseudoTerminal>();
    Link(2, before->SlavePath());
    WarningRecorder warnings;
    CMeterPort port(&warnings);
    port.OpenPort(2);
    ASSERT_EQ(port.GetState(), kPortReady);
    Unplug(port, *before);

    port.SetRetryInterval(0ms);
    port.RetryLostPort();
    EXPECT_EQ(port.GetState(), kPortNotOpen) << "nothing to come back to yet";

    PseudoTerminal after;
    Link(2, after.SlavePath());
    port.RetryLostPort();
    ASSERT_EQ(port.GetState(), kPortReady);
    EXPECT_FALSE(port.IsLost());
    after.Write({7, 8, 9});
    EXPECT_EQ(ReadAtLeast(port, 3), (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_TRUE(warnings.texts.empty());
}

TEST_F(PortRetryTest, RetriesAreSpacedByTheInterval) {
    auto before = std::make_unique<PseudoTerminal>();
    Link(1, before->SlavePath());
    CMeterPort port;
    port.SetRetryInterval(1h);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortReady);
    Unplug(port, *before);
    PseudoTerminal after;
    Link(1, after.SlavePath());

    for (int i = 0; i < 10; ++i) {
        port.RetryLostPort();
    }
    EXPECT_EQ(port.GetState(), kPortNotOpen);

    port.SetRetryInterval(0ms);
    port.RetryLostPort();
    EXPECT_EQ(port.GetState(), kPortReady);
}

TEST_F(PortRetryTest, DeviceThatRefusesItsSettingsIsNotBackYetAndIsNotHeld) {
    auto before = std::make_unique<PseudoTerminal>();
    Link(1, before->SlavePath());
    bool refuse = false;
    PortSetupSteps steps = PortSetupSteps::Defaults();
    const auto realLine = steps.applyLineSettings;
    steps.applyLineSettings = [&](QSerialPort& s) { return realLine(s) && !refuse; };
    WarningRecorder warnings;
    CMeterPort port(&warnings, steps);
    port.SetRetryInterval(0ms);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortReady);
    Unplug(port, *before);
    PseudoTerminal after;
    Link(1, after.SlavePath());

    refuse = true;
    port.RetryLostPort();
    EXPECT_EQ(port.GetState(), kPortNotOpen);
    EXPECT_TRUE(port.IsLost());
    EXPECT_TRUE(warnings.texts.empty());
    {
        CMeterPort other;
        other.OpenPort(1);
        EXPECT_EQ(other.GetState(), kPortReady) << "a refused attempt must not keep the line";
    }

    refuse = false;
    port.RetryLostPort();
    EXPECT_EQ(port.GetState(), kPortReady);
}

TEST_F(PortRetryTest, OnlyAVanishedDeviceIsRetried) {
    Link(1, "/nonexistent/ttyUSB-gone");
    CMeterPort port;
    port.SetRetryInterval(0ms);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortNotOpen);
    EXPECT_FALSE(port.IsLost());

    PseudoTerminal pty;
    Link(1, pty.SlavePath());
    port.RetryLostPort();
    EXPECT_EQ(port.GetState(), kPortNotOpen) << "a port that never opened waits for OpenPort";
}

TEST_F(PortRetryTest, OpeningAnotherPortEndsTheRetries) {
    auto before = std::make_unique<PseudoTerminal>();
    Link(1, before->SlavePath());
    CMeterPort port;
    port.SetRetryInterval(0ms);
    port.OpenPort(1);
    Unplug(port, *before);

    port.OpenPort(0);
    EXPECT_FALSE(port.IsLost());
    PseudoTerminal after;
    Link(1, after.SlavePath());
    port.RetryLostPort();
    EXPECT_EQ(port.GetState(), kPortNotOpen);
}

}  // namespace
