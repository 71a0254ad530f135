// SPDX-License-Identifier: MIT
#include "port/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr short kEndedEvents = POLLHUP | POLLERR | POLLNVAL;

// tcsetattr succeeds when any one of the changes was made, so what counts is what the device kept.
bool Kept(int fd, const termios& wanted, tcflag_t cflagMask) {
    termios now{};
    return ::tcgetattr(fd, &now) == 0 && ::cfgetispeed(&now) == ::cfgetispeed(&wanted) &&
           ::cfgetospeed(&now) == ::cfgetospeed(&wanted) &&
           (now.c_cflag & cflagMask) == (wanted.c_cflag & cflagMask) &&
           now.c_cc[VMIN] == wanted.c_cc[VMIN] && now.c_cc[VTIME] == wanted.c_cc[VTIME];
}

}  // namespace

CSerialLine::~CSerialLine() {
    Close();
}

bool CSerialLine::Fail() {
    error_ = errno;
    return false;
}

bool CSerialLine::Open(const std::string& device) {
    Close();
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Fail();
    }
    termios tio{};
    // The lock on the device holds for every opener that asks for it, root included, whereas
    // exclusive mode keeps out only later openers that are not root.
    if (::tcgetattr(fd, &tio) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Fail();
        // Whoever holds the device keeps what is pending on it.
        ::close(fd);
        return false;
    }
    fd_ = fd;
    exclusive_ = ::ioctl(fd_, TIOCEXCL) == 0;
    error_ = 0;
    return true;
}

bool CSerialLine::ApplyLineSettings() {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        return Fail();
    }
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    if (::cfsetispeed(&tio, B19200) != 0 || ::cfsetospeed(&tio, B19200) != 0 ||
        ::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        return Fail();
    }
    if (!Kept(fd_, tio, CSIZE | PARENB | CSTOPB | CRTSCTS)) {
        error_ = EINVAL;
        return false;
    }
    // A line without modem control (a pseudo-terminal) refuses this; nothing is asserted there
    // either, which is all that is wanted.
    int modemLines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &modemLines);
    return true;
}

bool CSerialLine::ApplyReadMode() {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        return Fail();
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        return Fail();
    }
    if (!Kept(fd_, tio, 0)) {
        error_ = EINVAL;
        return false;
    }
    return true;
}

int CSerialLine::Read(std::span<std::uint8_t> into, std::chrono::milliseconds firstByteWait) {
    if (fd_ < 0) {
        return 0;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(firstByteWait.count())) <= 0) {
        return 0;  // nothing within the wait, or a signal
    }
    const ssize_t count = ::read(fd_, into.data(), into.size());
    if (count > 0) {
        return static_cast<int>(count);
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return 0;
    }
    if (count < 0 || (p.revents & kEndedEvents) != 0) {
        error_ = count < 0 ? errno : 0;
        return kLineEnded;
    }
    return 0;
}

bool CSerialLine::HungUp() const {
    if (fd_ < 0) {
        return false;
    }
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & kEndedEvents) != 0;
}

void CSerialLine::Close() {
    if (fd_ < 0) {
        return;
    }
    ::tcflush(fd_, TCIOFLUSH);
    // Exclusive mode stays on the device after close while anyone else has it open.
    if (exclusive_) {
        ::ioctl(fd_, TIOCNXCL);
    }
    ::close(fd_);
    fd_ = -1;
    exclusive_ = false;
}
