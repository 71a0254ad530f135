// SPDX-License-Identifier: MIT
#include "port/device_route.h"

// A COM port is reached by its name alone: no links, and no pseudo-terminals to outlive.
DeviceRoute TraceDeviceRoute(const std::string& path) {
    return DeviceRoute{{}, path};
}

bool DeviceRoute::EndsAtPseudoTerminal() const {
    return false;
}

std::string CanonicalDevice(const std::string& path, int& error) {
    error = 0;
    return path;
}
