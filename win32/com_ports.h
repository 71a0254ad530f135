// SPDX-License-Identifier: MIT
#pragma once
// The COM ports present and the tip of the Options dialog's port field, which names them.

#include <optional>
#include <string>
#include <vector>

// One line per port the system lists (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM), by name: "COM3
// \Device\VCP0  port 3", or "no port number" for a port past COM9.
std::vector<std::string> PresentComPorts();

// What the port field's number (nothing when it holds none) opens, then the ports present, as
// the Linux Options dialog tells it.
std::string PortFieldTip(std::optional<int> number, const std::vector<std::string>& ports);
