// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <termios.h>

#include <QSerialPort>

#include "port/meter_port.h"

namespace {

bool ApplyLineSettings(QSerialPort& port) {
    const bool ok = port.setBaudRate(19200) && port.setDataBits(QSerialPort::Data8) &&
                    port.setParity(QSerialPort::NoParity) &&
                    port.setStopBits(QSerialPort::OneStop) &&
                    port.setFlowControl(QSerialPort::NoFlowControl);
    // A line without modem control (a pseudo-terminal) refuses these; that leaves nothing asserted,
    // which is all that is wanted, so the answer does not count.
    port.setDataTerminalReady(false);
    port.setRequestToSend(false);
    port.clearError();
    return ok;
}

bool ApplyReadMode(QSerialPort& port) {
    const int fd = static_cast<int>(port.handle());
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return false;
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) {
        return false;
    }
    return (flags & O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

PortSetupSteps PortSetupSteps::Defaults() {
    return {ApplyLineSettings, ApplyReadMode};
}
