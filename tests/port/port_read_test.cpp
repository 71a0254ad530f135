// SPDX-License-Identifier: MIT
#include <QCoreApplication>

#include "pty_fixture.h"

namespace {

using PortReadTest = PortTest;

TEST_F(PortReadTest, OneReadTakesAtMost950BytesAndNothingIsLostOrReordered) {
    Pty pty;
    Link(1, pty.SlavePath());
    CMeterPort port;
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortReady);
    const std::vector<std::uint8_t> sent = Pattern(3000);
    pty.Write(sent);

    std::vector<std::uint8_t> got;
    int largest = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < sent.size() && std::chrono::steady_clock::now() < end) {
        const int n = port.ReadBytes();
        largest = std::max(largest, n);
        for (int i = 0; i < n; ++i) {
            got.push_back(port.ByteAt(i));
        }
    }
    EXPECT_EQ(got, sent);
    EXPECT_LE(largest, kMaxReadSize);
    EXPECT_GT(largest, 1) << "reads should take what has arrived, not a byte at a time";
}

TEST_F(PortReadTest, ReadWithNothingPendingReturnsZeroWithoutBlocking) {
    Pty pty;
    Link(1, pty.SlavePath());
    CMeterPort port;
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortReady);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.ReadBytes(), 0);
    // Generous: the wait is for one first byte only, never for a whole read.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(port.GetState(), kPortReady);
}

TEST_F(PortReadTest, ByteAtGivesTheReadBytesAndZeroPastTheBuffer) {
    Pty pty;
    Link(1, pty.SlavePath());
    CMeterPort port;
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortReady);
    const std::vector<std::uint8_t> sent = {0x8A, 0x41, 0xFF, 0x00, 0x7E};
    pty.Write(sent);
    ASSERT_EQ(ReadAtLeast(port, sent.size()), sent);

    EXPECT_EQ(port.ByteAt(2), 0xFF);
    // 950 to 999 belong to the buffer but are never filled by a read.
    EXPECT_EQ(port.ByteAt(999), 0);
    EXPECT_EQ(port.ByteAt(1000), 0);
    EXPECT_EQ(port.ByteAt(-1), 0);
    EXPECT_EQ(port.ByteAt(1 << 30), 0);
}

TEST_F(PortReadTest, PortThatIsNotReadyReadsNothing) {
    Pty pty;
    Link(1, pty.SlavePath());
    PortSetupSteps steps = PortSetupSteps::Defaults();
    steps.applyReadMode = [](CSerialLine&) { return false; };
    WarningRecorder warnings;
    CMeterPort port(&warnings, steps);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortNotConfigured);
    pty.Write(Pattern(100));

    EXPECT_EQ(port.ReadBytes(), 0);
    EXPECT_EQ(CMeterPort().ReadBytes(), 0);
}

TEST_F(PortReadTest, VanishedPeerReadsZeroAndTheLineIsClosed) {
    auto pty = std::make_unique<Pty>();
    Link(1, pty->SlavePath());
    WarningRecorder warnings;
    CMeterPort port(&warnings);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortReady);

    pty->CloseMaster();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(port.ReadBytes(), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(port.GetState(), kPortNotOpen);
    EXPECT_TRUE(port.IsRetrying());
    EXPECT_TRUE(warnings.texts.empty());
}

// A port that is never read (state 1) must still let go of a vanished device; the poll cycle's
// retry looks for that, and a ready port's next read notices it.
TEST_F(PortReadTest, VanishedPeerIsNoticedWithOrWithoutReads) {
    for (const bool readModeRefused : {false, true}) {
        SCOPED_TRACE(readModeRefused);
        auto pty = std::make_unique<Pty>();
        Link(1, pty->SlavePath());
        PortSetupSteps steps = PortSetupSteps::Defaults();
        const auto realReadMode = steps.applyReadMode;
        steps.applyReadMode = [&](CSerialLine& s) { return realReadMode(s) && !readModeRefused; };
        WarningRecorder warnings;
        CMeterPort port(&warnings, steps);
        port.SetRetryInterval(std::chrono::milliseconds(0));
        port.OpenPort(1);
        ASSERT_EQ(port.GetState(), readModeRefused ? kPortNotConfigured : kPortReady);
        port.RetryPort();
        ASSERT_EQ(port.GetState(), readModeRefused ? kPortNotConfigured : kPortReady)
            << "a line that is still there is kept";

        pty->CloseMaster();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (port.GetState() != kPortNotOpen && std::chrono::steady_clock::now() < end) {
            port.RetryPort();
            EXPECT_EQ(port.ReadBytes(), 0);
        }
        EXPECT_EQ(port.GetState(), kPortNotOpen);
        EXPECT_TRUE(port.IsRetrying());
        CMeterPort other;
        other.OpenPort(1);
        EXPECT_NE(other.Fault().kind, PortFaultKind::kBusy) << "the vanished line is still held";
    }
}

// Between polls the line is left to the driver: bytes that arrive while the event loop runs are
// all there at the next read, in order.
TEST_F(PortReadTest, BytesArrivingBetweenPollsWaitForTheNextRead) {
    Pty pty;
    Link(1, pty.SlavePath());
    CMeterPort port;
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), kPortReady);
    const std::vector<std::uint8_t> sent = Pattern(600, 3);
    pty.Write(sent);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(ReadAtLeast(port, sent.size()), sent);
}

}  // namespace
