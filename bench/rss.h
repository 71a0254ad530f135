// SPDX-License-Identifier: MIT
#pragma once
// The benchmarks' measure of memory: the process's resident set, as /proc/self/status says it.

#include <fstream>
#include <string>

inline double RssMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kb;
            break;
        }
        status.ignore(1 << 12, '\n');
    }
    return static_cast<double>(kb) / 1024.0;
}
