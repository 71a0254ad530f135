// SPDX-License-Identifier: MIT
#pragma once
// Runs the simulator as a child process and reads its line like a plain reader would.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class SimProcess {
  public:
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The first line of standard output, without its newline; empty if none came in time.
    std::string FirstLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Exit status, 128 + signal when killed, -1 when still running after `timeout`.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Signal(int sig);
    // All of standard error, once the process has ended.
    std::string ErrorOutput();

  private:
    void Drain(int fd, std::string& into, int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    int status_ = -1;
};

struct TimedBytes {
    std::vector<std::uint8_t> bytes;
    // Arrival time of each chunk: (offset of its first byte, time since the device was opened).
    std::vector<std::pair<std::size_t, std::chrono::duration<double>>> arrivals;
};

// Opens `device` and reads until the line hangs up, `limit` bytes arrived or `timeout` passed.
TimedBytes ReadLine(const std::string& device, std::size_t limit,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

std::vector<std::string> SimArgs(std::vector<std::string> options);
