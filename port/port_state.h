// SPDX-License-Identifier: MIT
#pragma once
// The serial port's state as the window shows it. Only a ready port is read from.

enum class PortState {
    kNotOpen = 0,
    kNotConfigured = 1,  // open, but the line settings or the read mode were refused
    kReady = 2,
};
