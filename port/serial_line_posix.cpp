// SPDX-License-Identifier: MIT
#include "port/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

struct CSerialLine::Device {
    int fd = -1;
    bool exclusive = false;  // TIOCEXCL is set and must be cleared again
};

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

struct ErrorKind {
    int error;
    PortFaultKind kind;
};
// A pseudo-terminal whose other end has closed refuses with EIO: it is as good as gone.
constexpr ErrorKind kOpenErrors[] = {
    {ENOENT, PortFaultKind::kNoDevice},   {ENXIO, PortFaultKind::kNoDevice},
    {ENODEV, PortFaultKind::kNoDevice},   {EIO, PortFaultKind::kNoDevice},
    {EACCES, PortFaultKind::kPermission}, {EPERM, PortFaultKind::kPermission},
    {EROFS, PortFaultKind::kPermission},  {EBUSY, PortFaultKind::kBusy},
    {EWOULDBLOCK, PortFaultKind::kBusy},  {ENOTTY, PortFaultKind::kNotSerialLine},
    {ENOTDIR, PortFaultKind::kNoDevice},  {ELOOP, PortFaultKind::kNoDevice},
};

// Notes errno as the reason of the step that failed.
bool Fail(int& error) {
    error = errno;
    return false;
}

}  // namespace

PortFaultKind FaultOfOpenError(int error) {
    for (const ErrorKind& e : kOpenErrors) {
        if (e.error == error) {
            return e.kind;
        }
    }
    return PortFaultKind::kOpenFailed;
}

CSerialLine::CSerialLine() : device_(std::make_unique<Device>()) {}

CSerialLine::~CSerialLine() {
    Close();
}

bool CSerialLine::IsOpen() const {
    return device_->fd >= 0;
}

bool CSerialLine::Open(const std::string& device) {
    Close();
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Fail(error_);
    }
    termios tio{};
    // The lock on the device holds for every opener that asks for it, root included, whereas
    // exclusive mode keeps out only later openers that are not root.
    if (::tcgetattr(fd, &tio) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Fail(error_);
        // Whoever holds the device keeps what is pending on it.
        ::close(fd);
        return false;
    }
    device_->fd = fd;
    device_->exclusive = ::ioctl(fd, TIOCEXCL) == 0;
    error_ = 0;
    return true;
}

bool CSerialLine::ApplyLineSettings() {
    termios tio{};
    if (::tcgetattr(device_->fd, &tio) != 0) {
        return Fail(error_);
    }
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    if (::cfsetispeed(&tio, B19200) != 0 || ::cfsetospeed(&tio, B19200) != 0 ||
        ::tcsetattr(device_->fd, TCSANOW, &tio) != 0) {
        return Fail(error_);
    }
    if (!Kept(device_->fd, tio, CSIZE | PARENB | CSTOPB | CRTSCTS)) {
        error_ = EINVAL;
        return false;
    }
    // A line without modem control (a pseudo-terminal) refuses this; nothing is asserted there
    // either, which is all that is wanted.
    int modemLines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(device_->fd, TIOCMBIC, &modemLines);
    return true;
}

bool CSerialLine::ApplyReadMode() {
    termios tio{};
    if (::tcgetattr(device_->fd, &tio) != 0) {
        return Fail(error_);
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(device_->fd, TCSANOW, &tio) != 0) {
        return Fail(error_);
    }
    if (!Kept(device_->fd, tio, 0)) {
        error_ = EINVAL;
        return false;
    }
    return true;
}

void CSerialLine::RequestQueues() {
    // A terminal's queues are the kernel's affair: there is nothing to request.
}

int CSerialLine::Read(std::span<std::uint8_t> into, std::chrono::milliseconds firstByteWait) {
    if (device_->fd < 0) {
        return 0;
    }
    pollfd p{device_->fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(firstByteWait.count())) <= 0) {
        return 0;  // nothing within the wait, or a signal
    }
    const ssize_t count = ::read(device_->fd, into.data(), into.size());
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
    if (device_->fd < 0) {
        return false;
    }
    pollfd p{device_->fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & kEndedEvents) != 0;
}

void CSerialLine::Close() {
    if (device_->fd < 0) {
        return;
    }
    ::tcflush(device_->fd, TCIOFLUSH);
    // Exclusive mode stays on the device after close while anyone else has it open.
    if (device_->exclusive) {
        ::ioctl(device_->fd, TIOCNXCL);
    }
    ::close(device_->fd);
    device_->fd = -1;
    device_->exclusive = false;
}
