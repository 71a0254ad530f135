// SPDX-License-Identifier: MIT
#pragma once
// What /proc says about the soak harness's child processes.

#include <sys/types.h>

#include <functional>
#include <string>

#include "tests/support/monotonic_clock.h"

// For a ChildProgram: its standard output and error go where the harness's own go, as they would
// for a program started from the shell, rather than into pipes that nobody reads during a run.
std::function<void()> KeepHarnessOutput();

struct ProcessCost {
    double cpuSeconds = 0;  // user + system of every thread
    long peakRssKb = 0;     // VmHWM
    long rssKb = 0;         // VmRSS
};
ProcessCost ReadCost(pid_t pid);

std::string ReadFile(const std::string& path);
