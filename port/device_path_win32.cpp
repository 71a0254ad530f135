// SPDX-License-Identifier: MIT
#include "port/meter_port.h"

// Maps port numbers 1 to 9 to COM names, others to empty.
std::string CMeterPort::DevicePathFor(int portNumber) {
    if (portNumber < 1 || portNumber > 9) {
        return {};
    }
    return "COM" + std::to_string(portNumber);
}
