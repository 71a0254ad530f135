// SPDX-License-Identifier: MIT
#pragma once
// Runs the simulator as a child program and reads its line like a plain reader would.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/child_program.h"

// The simulator with `options`; its first line of output names the device.
ChildProgram StartSim(const std::vector<std::string>& options);

struct TimedBytes {
    std::vector<std::uint8_t> bytes;
    // Arrival time of each chunk: (offset of its first byte, time since the device was opened).
    std::vector<std::pair<std::size_t, std::chrono::duration<double>>> arrivals;
};

// Opens `device` and reads until the line hangs up, `limit` bytes arrived or `timeout` passed.
TimedBytes ReadLine(const std::string& device, std::size_t limit,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));
