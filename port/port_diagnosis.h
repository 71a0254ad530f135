// SPDX-License-Identifier: MIT
#pragma once
// Why a serial device could not be opened, in words a user can act on.

#include <string>

// One phrase for `path`, which the port failed to open: no device, permission (with the group
// to join), or busy.
std::string DescribeUnopenedDevice(const std::string& path);
