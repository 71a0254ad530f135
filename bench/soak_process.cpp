// SPDX-License-Identifier: MIT
#include "bench/soak_process.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::function<void()> KeepHarnessOutput() {
    // Taken once, before any child: the child may only make async-signal-safe calls.
    static const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    // The minimum of 3 keeps the copy off the standard descriptors, and close-on-exec keeps it out
    // of the started program.
    static const int err = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // Descriptors made by dup2 lack the close-on-exec flag, so the redirected output survives the
    // exec.
    return [] {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
    };
}

// A file that cannot be opened reads as an empty string, so WaitShown can poll a log that does not
// exist yet.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// For "VmHWM: 51200 kB" strtol skips the blanks and stops at the unit, giving 51200; an absent key
// gives 0.
long StatusKb(const std::string& status, const std::string& key) {
    const auto at = status.find(key + ":");
    return at == std::string::npos ? 0
                                   : std::strtol(status.c_str() + at + key.size() + 1, nullptr, 10);
}

}  // namespace

// CPU time is a running total, so callers subtract an earlier reading. Call it before the process
// is reaped, or the fields stay 0.
ProcessCost ReadCost(pid_t pid) {
    ProcessCost cost;
    const std::string base = "/proc/" + std::to_string(pid);
    // The process's CPU clock counts every thread, ended ones too, in nanoseconds.
    clockid_t clock{};
    timespec ts{};
    if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &ts) == 0) {
        cost.cpuSeconds = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }
    const std::string status = ReadFile(base + "/status");
    cost.peakRssKb = StatusKb(status, "VmHWM");
    cost.rssKb = StatusKb(status, "VmRSS");
    return cost;
}
