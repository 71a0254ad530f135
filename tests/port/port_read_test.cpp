// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <future>
#include <span>

#include "tests/support/wait.h"

#include "pty_fixture.h"

namespace {

using PortReadTest = PortTest;

// Reads on another thread, so that a read that waits for bytes which never come shows as a
// failure instead of a hung test; `release` (closing the far end) lets such a read go.
template <typename Read>
bool ReturnsOnItsOwn(Read read, const std::function<void()>& release) {
    std::future<void> done = std::async(std::launch::async, read);
    const bool returned =
        done.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready;
    if (!returned) {
        release();
    }
    done.wait();
    return returned;
}

// Checks reads from a pseudo-terminal whose master end plays the meter: their size limit, their
// order, that they do not block, and what happens when the far end goes away. ReadBytes returns a
// count and Received gives the bytes of that read, so they must be copied before the next read. A
// count of 0 can mean an idle line, a port that is not ready or a lost device, so the tests look
// at the state as well. Closing the master stands for pulling the plug.
TEST_F(PortReadTest, OneReadTakesAtMost950BytesAndNothingIsLostOrReordered) {
    Pty pty;
    Link(1, pty.SlavePath());
    CMeterPort port;
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    const std::vector<std::uint8_t> sent = Pattern(3000);
    pty.Write(sent);

    std::vector<std::uint8_t> got;
    int largest = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // At 950 bytes a read, 3000 bytes need at least four reads, since three give 2850. Reads may
    // return 0 or less than the limit, so the loop goes by the total, and the deadline keeps lost
    // bytes from hanging the test.
    while (got.size() < sent.size() && std::chrono::steady_clock::now() < end) {
        const int n = port.ReadBytes();
        largest = std::max(largest, n);
        const std::span<const std::uint8_t> bytes = port.Received();
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(n));
        got.insert(got.end(), bytes.begin(), bytes.end());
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
    ASSERT_EQ(port.GetState(), PortState::kReady);

    int n = -1;
    EXPECT_TRUE(ReturnsOnItsOwn([&] { n = port.ReadBytes(); }, [&] { pty.CloseMaster(); }))
        << "the read waits for bytes that never come";
    EXPECT_EQ(n, 0);
    EXPECT_EQ(port.GetState(), PortState::kReady);
}

// What the poll cycle feeds on: exactly the bytes of the last read, none left from an earlier one.
TEST_F(PortReadTest, ReceivedHoldsTheBytesOfTheLastReadOnly) {
    Pty pty;
    Link(1, pty.SlavePath());
    CMeterPort port;
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    const std::vector<std::uint8_t> sent = {0x8A, 0x41, 0xFF, 0x00, 0x7E};
    pty.Write(sent);
    ASSERT_EQ(ReadAtLeast(port, sent.size()), sent);
    // The read above took everything, so this one finds nothing, and it must also clear what
    // Received shows.
    ASSERT_EQ(port.ReadBytes(), 0);
    EXPECT_TRUE(port.Received().empty());

    const std::vector<std::uint8_t> next = {0x01, 0x02};
    pty.Write(next);
    // Waiting stops at the first read that brings bytes, so Received still belongs to that read;
    // one more call could empty it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.ReadBytes() > 0; }, 5000));
    const std::span<const std::uint8_t> bytes = port.Received();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), next);
}

TEST_F(PortReadTest, PortThatIsNotReadyReadsNothing) {
    Pty pty;
    Link(1, pty.SlavePath());
    PortSetupSteps steps = PortSetupSteps::Defaults();
    // Refusing the read mode leaves the port open but in kNotConfigured, so the bytes written
    // below are there and must still not be read.
    steps.applyReadMode = [](CSerialLine&) { return false; };
    WarningRecorder warnings;
    CMeterPort port(&warnings, steps);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kNotConfigured);
    pty.Write(Pattern(100));

    EXPECT_EQ(port.ReadBytes(), 0);
    // A port that was never opened must also return 0.
    EXPECT_EQ(CMeterPort().ReadBytes(), 0);
}

TEST_F(PortReadTest, VanishedPeerReadsZeroAndTheLineIsClosed) {
    auto pty = std::make_unique<Pty>();
    Link(1, pty->SlavePath());
    WarningRecorder warnings;
    CMeterPort port(&warnings);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kReady);

    pty->CloseMaster();
    std::vector<int> counts;
    EXPECT_TRUE(ReturnsOnItsOwn(
        [&] {
            for (int i = 0; i < 5; ++i) {
                counts.push_back(port.ReadBytes());
            }
        },
        [] {}))  // the far end is gone already: nothing left to let such a read go
        << "reads of a vanished line wait";
    EXPECT_EQ(counts, std::vector<int>(5, 0));
    EXPECT_EQ(port.GetState(), PortState::kNotOpen);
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
        // Copied before the member is replaced, so the wrapper calls the real step and not itself.
        const auto realReadMode = steps.applyReadMode;
        steps.applyReadMode = [&](CSerialLine& s) { return realReadMode(s) && !readModeRefused; };
        WarningRecorder warnings;
        CMeterPort port(&warnings, steps);
        // With no interval between tries, every RetryPort call in the loop below may act at once.
        port.SetRetryInterval(std::chrono::milliseconds(0));
        port.OpenPort(1);
        ASSERT_EQ(port.GetState(), readModeRefused ? PortState::kNotConfigured : PortState::kReady);
        port.RetryPort();
        ASSERT_EQ(port.GetState(), readModeRefused ? PortState::kNotConfigured : PortState::kReady)
            << "a line that is still there is kept";

        pty->CloseMaster();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (port.GetState() != PortState::kNotOpen && std::chrono::steady_clock::now() < end) {
            // Both calls are needed: in kNotConfigured nothing is read, so the retry has to find
            // the loss, while a ready port finds it at its next read.
            port.RetryPort();
            EXPECT_EQ(port.ReadBytes(), 0);
        }
        EXPECT_EQ(port.GetState(), PortState::kNotOpen);
        EXPECT_TRUE(port.IsRetrying());
        CMeterPort other;
        other.OpenPort(1);
        // The device is gone, so this port could not become ready in either case. The kind of
        // fault is what tells a line still held from one that has vanished.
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
    ASSERT_EQ(port.GetState(), PortState::kReady);
    const std::vector<std::uint8_t> sent = Pattern(600, 3);
    pty.Write(sent);
    // Twenty rounds of at most 10 ms let pending events run. If something in the port took bytes
    // from the event loop, the read below would come up short.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(ReadAtLeast(port, sent.size()), sent);
}

}  // namespace
