// SPDX-License-Identifier: MIT
#pragma once
// The four settings that survive between runs.

#include <cstdint>
#include <string>

struct AppSettings {
    std::string fileName = "VArecord.txt";  // relative names are relative to the working folder
    std::int32_t period = 10;               // in status ticks
    std::int32_t port = 1;                  // 1..9 name a real port
    char separator = '.';                   // used in the texts unchanged, whatever it is
};
