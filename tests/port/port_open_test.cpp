// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty_fixture.h"
#include "tests/support/child_program.h"

namespace {

using PortOpenTest = PortTest;

// The open-file flags of this process's descriptor for `device` other than `except`, or -1.
long FlagsOfOtherDescriptor(const std::string& device, int except) {
    // Each entry in /proc/self/fd is a link named after a descriptor number and leading to the
    // open file. With an error_code, read_symlink returns an empty path on failure instead of
    // throwing, so an unreadable entry is skipped as not matching.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const int fd = std::stoi(entry.path().filename().string());
        if (fd == except || std::filesystem::read_symlink(entry.path(), error) != device) {
            continue;
        }
        std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
        // The file is read word by word until the key "flags:", whose value is octal. On x86,
        // 02004002 is O_CLOEXEC (02000000) with O_NONBLOCK (04000) and O_RDWR (02). Unlike
        // F_GETFL, this value includes the close-on-exec flag, so one number is enough for the
        // check.
        for (std::string key; info >> key;) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                return std::stol(octal, nullptr, 8);
            }
        }
    }
    return -1;
}

// Has the probe program open the port and returns the state it prints. A non-zero result from Wait
// or empty output gives -1, which keeps a probe that failed apart from one that printed state 0.
int StateInAnotherProcess(int portNumber) {
    ChildProgram probe(QStringLiteral(PORT_PROBE), {QString::number(portNumber)});
    if (probe.Wait(10000) != 0) {
        return -1;
    }
    const std::string state = probe.Output();
    return state.empty() ? -1 : std::atoi(state.c_str());
}

TEST_F(PortOpenTest, OpensMappedLineReadyWithMeterLineSettings) {
    Pty pty;
    Link(1, pty.SlavePath());
    WarningRecorder warnings;
    CMeterPort port(&warnings);
    EXPECT_EQ(port.GetState(), PortState::kNotOpen);

    port.OpenPort(1);

    // A pseudo-terminal has no modem lines; that must not count as refused settings.
    EXPECT_EQ(port.GetState(), PortState::kReady);
    EXPECT_TRUE(warnings.texts.empty());
    termios tio{};
    // Line settings belong to the terminal and not to a descriptor, so the fixture's own slave
    // descriptor shows what the port set through its own.
    ASSERT_EQ(::tcgetattr(pty.SlaveFd(), &tio), 0);
    EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
    // CSIZE covers a field of several bits, so the whole field is compared; testing for CS8 bits
    // alone would not tell the sizes apart.
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | INPCK), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // With VMIN and VTIME both 0, a read returns at once with whatever has arrived, possibly
    // nothing.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    // Never blocking, and not inherited by programs started later.
    const long flags = FlagsOfOtherDescriptor(pty.SlavePath(), pty.SlaveFd());
    ASSERT_GE(flags, 0) << "the port holds no descriptor for the line";
    EXPECT_EQ(flags & (O_ACCMODE | O_NONBLOCK | O_CLOEXEC), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

TEST_F(PortOpenTest, SecondOpenerInThisProcessIsRefusedUntilTheFirstLetsGo) {
    Pty pty;
    Link(1, pty.SlavePath());
    Link(2, pty.SlavePath());
    CMeterPort first;
    first.OpenPort(1);
    ASSERT_EQ(first.GetState(), PortState::kReady);

    WarningRecorder warnings;
    CMeterPort second(&warnings);
    // Both objects live in one process, so the refusal cannot rest on process identity.
    second.OpenPort(1);
    EXPECT_EQ(second.GetState(), PortState::kNotOpen);
    // Another name for the same device is no way around it.
    second.OpenPort(2);
    EXPECT_EQ(second.GetState(), PortState::kNotOpen);
    EXPECT_TRUE(warnings.texts.empty());

    // The first still owns the line.
    pty.Write({1, 2, 3});
    EXPECT_EQ(ReadAtLeast(first, 3), (std::vector<std::uint8_t>{1, 2, 3}));

    // 0 is outside 1 to 9, so this opens nothing and just lets go of the line; the tests use it as
    // their way to close a port.
    first.OpenPort(0);
    second.OpenPort(1);
    EXPECT_EQ(second.GetState(), PortState::kReady);
}

TEST_F(PortOpenTest, SecondOpenerInAnotherProcessIsRefused) {
    Pty pty;
    Link(1, pty.SlavePath());
    CMeterPort port;
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kReady);

    // The other process shares no memory with this one, so bookkeeping inside the program could
    // not cause this refusal; it must come from the device itself.
    EXPECT_EQ(StateInAnotherProcess(1), static_cast<int>(PortState::kNotOpen));

    port.OpenPort(0);
    EXPECT_EQ(StateInAnotherProcess(1), static_cast<int>(PortState::kReady));
}

// Exclusive mode on a line does not stop root, so the device itself carries a lock that any
// program can test.
TEST_F(PortOpenTest, HeldLineIsLockedForEveryOtherProgramToo) {
    Pty pty;
    Link(1, pty.SlavePath());
    // Opened before the port takes the line, because exclusive mode can refuse a later open but
    // leaves existing descriptors usable. O_NOCTTY keeps the terminal from becoming this process's
    // controlling terminal.
    const int outsider = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(outsider, 0);

    {
        CMeterPort port;
        port.OpenPort(1);
        ASSERT_EQ(port.GetState(), PortState::kReady);
        // LOCK_NB makes a held lock fail at once; without it the call would wait for the port,
        // which cannot let go before this line returns.
        EXPECT_NE(::flock(outsider, LOCK_EX | LOCK_NB), 0);
    }
    // The port went out of scope above, so the lock can now be had. From here the roles are
    // swapped: the outsider holds it and the port must respect it.
    ASSERT_EQ(::flock(outsider, LOCK_EX | LOCK_NB), 0);
    CMeterPort port;
    port.OpenPort(1);
    EXPECT_EQ(port.GetState(), PortState::kNotOpen) << "a line locked by another program is in use";
    ::close(outsider);
}

TEST_F(PortOpenTest, NumbersOutsideOneToNineCloseTheOpenPortAndOpenNothing) {
    for (int outside : {0, 10, -1}) {
        SCOPED_TRACE(outside);
        Pty pty;
        Link(1, pty.SlavePath());
        // Even a link under that number is never followed.
        Link(outside, pty.SlavePath());
        WarningRecorder warnings;
        CMeterPort port(&warnings);
        // The port starts out ready, so the call with the outside number has something to close.
        port.OpenPort(1);
        ASSERT_EQ(port.GetState(), PortState::kReady);

        port.OpenPort(outside);

        EXPECT_EQ(port.GetState(), PortState::kNotOpen);
        EXPECT_EQ(port.ReadBytes(), 0);
        EXPECT_TRUE(warnings.texts.empty());
        // A second object that gets the same line shows that it was really released, which the
        // first port's state alone would not prove.
        CMeterPort other;
        other.OpenPort(1);
        EXPECT_EQ(other.GetState(), PortState::kReady) << "the old port was not released";
    }
}

TEST_F(PortOpenTest, ReopenClosesTheOldPortFirstEvenWhenTheNewOneFails) {
    Pty first;
    Pty second;
    Link(1, first.SlavePath());
    Link(2, second.SlavePath());
    Link(3, "/nonexistent/ttyUSB-gone");
    WarningRecorder warnings;
    CMeterPort port(&warnings);
    port.OpenPort(1);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    // These bytes stay unread on the old line, so they would turn up in the read below if anything
    // were carried over.
    first.Write({9, 9, 9});

    port.OpenPort(2);
    ASSERT_EQ(port.GetState(), PortState::kReady);
    second.Write({4, 5, 6});
    // Nothing of the old line is left over: the first bytes are the new line's.
    EXPECT_EQ(ReadAtLeast(port, 3), (std::vector<std::uint8_t>{4, 5, 6}));
    CMeterPort probe;
    probe.OpenPort(1);
    EXPECT_EQ(probe.GetState(), PortState::kReady);
    probe.OpenPort(0);

    port.OpenPort(3);
    EXPECT_EQ(port.GetState(), PortState::kNotOpen);
    EXPECT_TRUE(warnings.texts.empty());
    probe.OpenPort(2);
    EXPECT_EQ(probe.GetState(), PortState::kReady);
}

TEST_F(PortOpenTest, MissingOrNonSerialDeviceLeavesStateZeroSilently) {
    Link(1, "/nonexistent/ttyUSB-gone");
    // /dev/null can be opened but is no terminal, so this covers a failure after a successful
    // open, while link 1 covers a device that is not there.
    Link(2, "/dev/null");
    WarningRecorder warnings;
    CMeterPort port(&warnings);
    for (int n : {1, 2}) {
        port.OpenPort(n);
        EXPECT_EQ(port.GetState(), PortState::kNotOpen) << n;
    }
    EXPECT_TRUE(warnings.texts.empty());
}

}  // namespace
