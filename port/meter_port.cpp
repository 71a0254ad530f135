// SPDX-License-Identifier: MIT
#include "port/meter_port.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <utility>

namespace {

constexpr int kFirstByteWaitMs = 10;
constexpr char kLineSettingsRefused[] = "Not able to set COM parameters";
constexpr char kReadModeRefused[] = "Not able to set Timeouts";

}  // namespace

CMeterPort::CMeterPort(IPortWarnings* warnings)
    : CMeterPort(warnings, PortSetupSteps::Defaults()) {}

CMeterPort::CMeterPort(IPortWarnings* warnings, PortSetupSteps steps)
    : warnings_(warnings), steps_(std::move(steps)) {}

CMeterPort::~CMeterPort() = default;

void CMeterPort::OpenPort(int portNumber) {
    state_ = kPortNotOpen;
    lostPortNumber_ = 0;
    requestedPortNumber_ = portNumber;
    CloseDevice();
    // Assigned only now: while a warning box is up the poll cycle must not read.
    state_ = Attach(portNumber, Attempt::kWithWarnings);
}

PortState CMeterPort::GetState() const {
    return state_;
}

int CMeterPort::ReadBytes() {
    if (state_ != kPortReady) {
        return 0;
    }
    char* const into = reinterpret_cast<char*>(buffer_.data());
    // Anything Qt's reader took in before the port took over reading comes first.
    if (serial_->bytesAvailable() > 0) {
        const qint64 count = serial_->read(into, kMaxReadSize);
        StopQtReader();
        return static_cast<int>(count);
    }
    // Wait for a first byte only when nothing has arrived; otherwise take what the driver holds.
    const int fd = static_cast<int>(serial_->handle());
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) {
        ::poll(&p, 1, kFirstByteWaitMs);
    }
    const ssize_t count = ::read(fd, into, kMaxReadSize);
    if (count > 0) {
        return static_cast<int>(count);
    }
    if (DeviceVanished()) {
        LoseDevice();
    }
    return 0;
}

std::uint8_t CMeterPort::ByteAt(int position) const {
    if (position < 0 || position >= kReceiveBufferSize) {
        return 0;
    }
    return buffer_[static_cast<std::size_t>(position)];
}

void CMeterPort::RetryLostPort() {
    if (lostPortNumber_ == 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastAttempt_ < retryInterval_) {
        return;
    }
    lastAttempt_ = now;
    if (Attach(lostPortNumber_, Attempt::kSilent) == kPortReady) {
        state_ = kPortReady;
        lostPortNumber_ = 0;
    }
}

PortState CMeterPort::Attach(int portNumber, Attempt attempt) {
    const QString path = DevicePathFor(portNumber);
    if (path.isEmpty() || !OpenDevice(path)) {
        return kPortNotOpen;
    }
    // A device that vanishes behind a warning box is noticed once the open is over.
    attaching_ = true;
    openPortNumber_ = portNumber;
    const bool lineOk = steps_.applyLineSettings(*serial_);
    if (!lineOk && attempt == Attempt::kWithWarnings) {
        Warn(kLineSettingsRefused);
    }
    const bool readOk = steps_.applyReadMode(*serial_);
    if (!readOk && attempt == Attempt::kWithWarnings) {
        Warn(kReadModeRefused);
    }
    // The receive queue request; like the driver's, its answer does not matter.
    serial_->setReadBufferSize(kReceiveBufferSize);
    attaching_ = false;
    if (lineOk && readOk) {
        StopQtReader();
        return kPortReady;
    }
    if (attempt == Attempt::kSilent) {
        // A device that is back but refuses its settings is not back yet.
        CloseDevice();
        return kPortNotOpen;
    }
    return kPortNotConfigured;
}

bool CMeterPort::OpenDevice(const QString& path) {
    // Qt's lock file is named after the path, so a link and its device must lead to one name.
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty()) {
        return false;
    }
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(device);
    if (!serial->open(QIODevice::ReadWrite)) {
        return false;
    }
    // Exclusive mode on the line does not stop root, and the lock file binds only programs that
    // look for it; a lock on the device itself holds for every opener that asks.
    if (::flock(static_cast<int>(serial->handle()), LOCK_EX | LOCK_NB) != 0) {
        serial->close();
        return false;
    }
    // A hung-up line keeps Qt's reader waking the event loop with read errors; unless the port
    // lets go of it, that spins for as long as nobody calls ReadBytes (in state 1, for ever).
    QObject::connect(
        serial.get(), &QSerialPort::errorOccurred, serial.get(),
        [this, raw = serial.get()](QSerialPort::SerialPortError error) {
            if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
                QMetaObject::invokeMethod(
                    raw, [this] { NoticeVanished(); }, Qt::QueuedConnection);
            }
        });
    serial_ = std::move(serial);
    isOpen_ = true;
    return true;
}

void CMeterPort::StopQtReader() {
    // Qt's reader wakes the event loop for every few bytes the line delivers, hundreds of times a
    // second; a ready port is read only by the poll cycle, straight from the device. Its notifier
    // is the port object's child and stays off as long as nothing reads through Qt.
    for (QSocketNotifier* notifier : serial_->findChildren<QSocketNotifier*>()) {
        notifier->setEnabled(false);
    }
}

void CMeterPort::NoticeVanished() {
    if (serial_ && !attaching_ && DeviceVanished()) {
        LoseDevice();
    }
}

void CMeterPort::LoseDevice() {
    lostPortNumber_ = openPortNumber_;
    lastAttempt_ = std::chrono::steady_clock::now();
    state_ = kPortNotOpen;
    CloseDevice();
}

void CMeterPort::CloseDevice() {
    if (serial_) {
        serial_->clear(QSerialPort::AllDirections);
        serial_->close();
        serial_.reset();
    }
    isOpen_ = false;
}

bool CMeterPort::DeviceVanished() const {
    if (serial_->error() == QSerialPort::ResourceError) {
        return true;
    }
    const int fd = static_cast<int>(serial_->handle());
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) {
        return false;
    }
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return true;
    }
    if ((p.revents & POLLIN) != 0) {
        // Readable with nothing to read: the line has ended.
        int pending = 0;
        return ::ioctl(fd, FIONREAD, &pending) != 0 || pending == 0;
    }
    return false;
}

void CMeterPort::Warn(const char* text) {
    if (warnings_ != nullptr) {
        warnings_->ShowWarning(QString::fromLatin1(text));
    }
}
