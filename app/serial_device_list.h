// SPDX-License-Identifier: MIT
#pragma once
// The serial devices present, as Qt's serial port list finds them, for the Options dialog and the
// decoder's --list-ports.

#include <vector>

#include "port/serial_devices.h"

// With the port numbers that lead to each, sorted by path (see CompleteSerialDevices).
std::vector<SerialDevice> ListSerialDevices();
