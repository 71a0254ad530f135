// SPDX-License-Identifier: MIT
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <memory>

#include "pty_fixture.h"

namespace {

using namespace std::chrono_literals;
using PortRetryTest = PortTest;

// Pulls the plug on `pty` and lets the port notice.
void Unplug(CMeterPort& port, Pty& pty) {
    pty.CloseMaster();
    // The port learns of the loss by reading, so it is read until its state changes, at most 20
    // times.
    for (int i = 0; i < 20 && port.GetState() != PortState::kNotOpen; ++i) {
        port.ReadBytes();
    }
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with its
    // next line.
    ASSERT_EQ(port.GetState(), PortState::kNotOpen);
    ASSERT_TRUE(port.IsRetrying());
}

TEST_F(PortRetryTest, LostPortComesBackSilentlyWhenItsLinkLeadsToANewLine) {
    auto before = std::make_unique<Pty>();
    Link(2, before->SlavePath());
    WarningRecorder warnings;
    CMeterPort port(&warnings);
    port.OpenPort(2);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    const std::uint64_t firstConnection = port.Connection();
    Unplug(port, *before);

    // An interval of 0 makes the next RetryPort due at once, so the test need not wait.
    port.SetRetryInterval(0ms);
    port.RetryPort();
    EXPECT_EQ(port.GetState(), PortState::kNotOpen) << "nothing to come back to yet";

    Pty after;
    // The same port number now leads to another terminal, so the retry has to follow the link
    // again instead of using the path it had before.
    Link(2, after.SlavePath());
    port.RetryPort();
    ASSERT_EQ(port.GetState(), PortState::kReady);
    EXPECT_FALSE(port.IsRetrying());
    EXPECT_NE(port.Connection(), firstConnection) << "a new connection must be told apart";
    after.Write({7, 8, 9});
    EXPECT_EQ(ReadAtLeast(port, 3), (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_TRUE(warnings.texts.empty());
}

TEST_F(PortRetryTest, RetriesAreSpacedByTheInterval) {
    auto before = std::make_unique<Pty>();
    Link(1, before->SlavePath());
    CMeterPort port;
    // With an hour between tries and a good line already linked, the interval is the one thing
    // that can hold back the ten calls below.
    port.SetRetryInterval(1h);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    Unplug(port, *before);
    Pty after;
    Link(1, after.SlavePath());

    for (int i = 0; i < 10; ++i) {
        port.RetryPort();
    }
    EXPECT_EQ(port.GetState(), PortState::kNotOpen);

    // Shortening the interval must also count for the wait already running. That the port then
    // opens shows the line could have been had all along.
    port.SetRetryInterval(0ms);
    port.RetryPort();
    EXPECT_EQ(port.GetState(), PortState::kReady);
}

TEST_F(PortRetryTest, DeviceThatRefusesItsSettingsIsNotBackYetAndIsNotHeld) {
    auto before = std::make_unique<Pty>();
    Link(1, before->SlavePath());
    bool refuse = false;
    PortSetupSteps steps = PortSetupSteps::Defaults();
    const auto realLine = steps.applyLineSettings;
    // The flag is captured by reference, so the first open succeeds and the test can switch the
    // refusal on and off later. The real step stands first in the condition and so runs even when
    // the result is to be a refusal.
    steps.applyLineSettings = [&](CSerialLine& s) { return realLine(s) && !refuse; };
    WarningRecorder warnings;
    CMeterPort port(&warnings, steps);
    port.SetRetryInterval(0ms);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    Unplug(port, *before);
    Pty after;
    Link(1, after.SlavePath());

    refuse = true;
    port.RetryPort();
    // A refusal during OpenPort leaves the port in kNotConfigured with the line held. During a
    // retry it counts as one more failed try: the port stays in kNotOpen, lets go of the line and
    // keeps trying.
    EXPECT_EQ(port.GetState(), PortState::kNotOpen);
    EXPECT_TRUE(port.IsRetrying());
    EXPECT_EQ(port.Fault().kind, PortFaultKind::kSettingsRefused);
    EXPECT_TRUE(warnings.texts.empty()) << "the warnings belong to OpenPort, never to a retry";
    {
        // The inner scope ends this port before the next retry; otherwise it would hold the line
        // and the retry would find it busy.
        CMeterPort other;
        other.OpenPort(1);
        EXPECT_EQ(other.GetState(), PortState::kReady)
            << "a refused attempt must not keep the line";
    }

    refuse = false;
    port.RetryPort();
    EXPECT_EQ(port.GetState(), PortState::kReady);
}

// The port is not ready at OpenPort for a reason that may pass; once it passes, the next retry
// has the line, silently.
TEST_F(PortRetryTest, PortNotReadyAtOpenIsTakenOnceItCanBeHad) {
    // One obstacle that can pass. Calling block sets it up and returns the action that clears it,
    // so the same steps can run for every kind of fault in the table.
    struct Case {
        const char* name;
        PortFaultKind kind;
        // Makes port 1 unavailable for `pty`; returns what makes it available.
        std::function<std::function<void()>(Pty&, const QString&)> block;
    };
    const Case cases[] = {
        {"link to a device that is not there yet", PortFaultKind::kLinkGone,
         [this](Pty& pty, const QString& dir) {
             // Link 1 leads to a name in the temporary folder that does not exist yet. Creating
             // that name later as a link to the terminal completes the chain without touching link
             // 1.
             const std::string appears = QFile::encodeName(dir + "/ttyMeter").toStdString();
             Link(1, appears);
             // The path is captured by value because the local is gone by the time this runs. The
             // terminal may be captured by reference, as it lives in the loop body that makes the
             // call.
             return std::function<void()>([appears, &pty] {
                 ASSERT_EQ(::symlink(pty.SlavePath().c_str(), appears.c_str()), 0);
             });
         }},
        {"busy", PortFaultKind::kBusy,
         [this](Pty& pty, const QString&) {
             Link(1, pty.SlavePath());
             const int holder = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
             EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
             // The lock lasts as long as the open file behind the descriptor, so closing it is
             // enough to free the line.
             return std::function<void()>([holder] { ::close(holder); });
         }},
        {"not a serial line", PortFaultKind::kNotSerialLine,
         [this](Pty& pty, const QString&) {
             Link(1, "/dev/null");
             return std::function<void()>([this, &pty] { Link(1, pty.SlavePath()); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        QTemporaryDir dir;
        const std::function<void()> makeAvailable = c.block(pty, dir.path());
        WarningRecorder warnings;
        CMeterPort port(&warnings);
        port.SetRetryInterval(0ms);
        port.OpenPort(1);
        ASSERT_EQ(port.GetState(), PortState::kNotOpen);
        EXPECT_EQ(port.Fault().kind, c.kind);
        EXPECT_TRUE(port.IsRetrying());
        // A retry before the obstacle is cleared must fail with the same kind of fault and leave
        // the port retrying for the one that succeeds.
        port.RetryPort();
        EXPECT_EQ(port.GetState(), PortState::kNotOpen);
        EXPECT_EQ(port.Fault().kind, c.kind);
        // Taken after the failed tries, so the difference checked below comes from the successful
        // one.
        const std::uint64_t before = port.Connection();

        makeAvailable();
        port.RetryPort();
        ASSERT_EQ(port.GetState(), PortState::kReady);
        EXPECT_EQ(port.Fault().kind, PortFaultKind::kNone);
        EXPECT_NE(port.Connection(), before);
        pty.Write({1, 2, 3});
        EXPECT_EQ(ReadAtLeast(port, 3), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_TRUE(warnings.texts.empty());
    }
}

TEST_F(PortRetryTest, NumbersOutsideOneToNineAreNeverTriedAgain) {
    auto before = std::make_unique<Pty>();
    Link(1, before->SlavePath());
    CMeterPort port;
    port.SetRetryInterval(0ms);
    port.OpenPort(1);
    // The port is now waiting to get port 1 back, so opening an outside number has to cancel a
    // retry that is really pending.
    Unplug(port, *before);

    for (int outside : {0, 10}) {
        port.OpenPort(outside);
        EXPECT_FALSE(port.IsRetrying()) << outside;
        Pty after;
        Link(1, after.SlavePath());
        // Both the old number and the outside one lead to a working line, so a retry of either
        // would succeed and be seen.
        Link(outside, after.SlavePath());
        port.RetryPort();
        EXPECT_EQ(port.GetState(), PortState::kNotOpen) << outside;
    }
}

// Takes the digits after the last slash, so /dev/pts/12 gives 12. The numbers are compared as
// integers because as text "9" would sort after "12". std::stoi throws if no digits follow.
int PseudoTerminalNumber(const std::string& path) {
    return std::stoi(path.substr(path.rfind('/') + 1));
}

// A simulator that ends leaves its link to /dev/pts/N behind, and the next terminal opened gets
// that number. The link must be made anew before the port opens the number again.
TEST_F(PortRetryTest, AGonePseudoTerminalIsOpenedAgainOnlyThroughALinkMadeAnew) {
    auto meter = std::make_unique<Pty>();
    const std::string number = meter->SlavePath();
    Link(1, number);
    CMeterPort port;
    port.SetRetryInterval(0ms);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    meter->CloseMaster();
    meter.reset();  // both ends gone: the number is free
    // The port has the slave end open as well, so it must notice the loss and close before the
    // terminal is entirely gone.
    for (int i = 0; i < 20 && port.GetState() != PortState::kNotOpen; ++i) {
        port.ReadBytes();
    }
    ASSERT_EQ(port.GetState(), PortState::kNotOpen);
    EXPECT_EQ(port.Fault().kind, PortFaultKind::kPseudoTerminalClosed);

    // Numbers are handed out lowest first; keep taking them until the old one comes round.
    std::vector<std::unique_ptr<Pty>> taken;
    std::unique_ptr<Pty> stranger;
    // Terminals with lower numbers are kept open so that the next one gets a higher number. If the
    // old number was 5 and 3 and 4 are free, those two go into taken and 5 becomes the stranger;
    // getting 6 instead means 5 is in use elsewhere, and the test is skipped.
    while (!stranger) {
        auto next = std::make_unique<Pty>();
        if (next->SlavePath() == number) {
            stranger = std::move(next);
        } else if (PseudoTerminalNumber(next->SlavePath()) > PseudoTerminalNumber(number)) {
            GTEST_SKIP() << "another program took " << number << " first";
        } else {
            taken.push_back(std::move(next));
        }
    }
    termios strangers{};
    // The settings are noted before the retries, to compare with them afterwards.
    ASSERT_EQ(::tcgetattr(stranger->SlaveFd(), &strangers), 0);
    // Link 1 has not been touched and its path now opens a live terminal, so a port that went by
    // the path alone would take it here.
    for (int i = 0; i < 3; ++i) {
        port.RetryPort();
    }
    EXPECT_EQ(port.GetState(), PortState::kNotOpen)
        << "a stranger's terminal was taken for the meter";
    EXPECT_EQ(port.Fault().kind, PortFaultKind::kPseudoTerminalClosed);
    termios now{};
    ASSERT_EQ(::tcgetattr(stranger->SlaveFd(), &now), 0);
    EXPECT_EQ(::cfgetispeed(&now), ::cfgetispeed(&strangers)) << "its line settings were changed";
    // Taking the lock works only if no other open file holds it, so success shows that the port
    // left none behind. It is dropped again at once because the port needs it in the last step.
    EXPECT_EQ(::flock(stranger->SlaveFd(), LOCK_EX | LOCK_NB), 0) << "it was locked";
    ::flock(stranger->SlaveFd(), LOCK_UN);

    // The link made anew, even to the same number, is a new meter's.
    LinkAnew(1, number);
    port.RetryPort();
    EXPECT_EQ(port.GetState(), PortState::kReady);
}

TEST_F(PortRetryTest, RealSerialDevicesAreTriedByPathWhilePseudoTerminalsAreNot) {
    const struct {
        const char* end;
        bool pseudoTerminal;
    } cases[] = {
        {"/dev/ttyUSB0", false},
        {"/dev/ttyACM3", false},
        {"/dev/serial/by-id/usb-Maker_Adapter_A1-if00-port0", false},
        {"/dev/ttyS0", false},
        {"/dev/pts/12", true},
    };
    for (const auto& c : cases) {
        DeviceRoute route;
        // The end is filled in by hand, so the answer depends on the path and these devices need
        // not exist.
        route.end = c.end;
        EXPECT_EQ(route.EndsAtPseudoTerminal(), c.pseudoTerminal) << c.end;
    }
    // A chain of links is followed to its end, even to a device that is gone.
    Pty pty;
    QTemporaryDir dir;
    const std::string middle = QFile::encodeName(dir.path() + "/meter").toStdString();
    // Link 1 leads to this one and this one to the terminal, which makes the two links counted
    // below.
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), middle.c_str()), 0);
    Link(1, middle);
    const std::string path = LinkPath(1);
    const DeviceRoute route = TraceDeviceRoute(path);
    EXPECT_EQ(route.end, pty.SlavePath());
    EXPECT_EQ(route.links.size(), 2u);
    EXPECT_TRUE(route.EndsAtPseudoTerminal());
    // Tracing an untouched chain twice must give equal routes; without that, the inequality below
    // would prove nothing.
    EXPECT_EQ(TraceDeviceRoute(path), route);
    LinkAnew(1, middle);
    EXPECT_NE(TraceDeviceRoute(path), route) << "a link made anew must differ from the old one";
}

}  // namespace
