// SPDX-License-Identifier: MIT
#include "bench/soak_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

pid_t Spawn(const ChildLaunch& launch) {
    std::vector<char*> args;
    for (const std::string& a : launch.argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : launch.env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        if (!launch.workDir.empty() && chdir(launch.workDir.c_str()) != 0) {
            _exit(126);
        }
        if (launch.stdoutFd >= 0) {
            dup2(launch.stdoutFd, STDOUT_FILENO);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int WaitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void StopChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    WaitChild(pid);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

long StatusKb(const std::string& status, const std::string& key) {
    const auto at = status.find(key + ":");
    return at == std::string::npos ? 0
                                   : std::strtol(status.c_str() + at + key.size() + 1, nullptr, 10);
}

}  // namespace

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
