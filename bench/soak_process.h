// SPDX-License-Identifier: MIT
#pragma once
// Child processes of the soak harness and what /proc says about them.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/monotonic_clock.h"

struct ChildLaunch {
    std::vector<std::string> argv;
    std::map<std::string, std::string> env;  // set on top of the harness's own environment
    std::string workDir;
    int stdoutFd = -1;  // -1: inherit
};

pid_t Spawn(const ChildLaunch& launch);
// Waits for the child to end; returns its exit status, or 128 + signal.
int WaitChild(pid_t pid);
// SIGTERM, then SIGKILL after a second.
void StopChild(pid_t pid);

struct ProcessCost {
    double cpuSeconds = 0;  // user + system of every thread
    long peakRssKb = 0;     // VmHWM
    long rssKb = 0;         // VmRSS
};
ProcessCost ReadCost(pid_t pid);

std::string ReadFile(const std::string& path);
