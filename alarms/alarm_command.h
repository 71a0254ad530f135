// SPDX-License-Identifier: MIT
#pragma once
// The command a user set for a limit, started when its alarm rises. The alarm's facts reach it
// in environment variables, never in the command's text, so no value a meter or a user named can
// become part of a shell line. Measuring never waits for it: a command is started and left to
// run, and how it ended is asked for later.

#include <string>
#include <vector>

struct AlarmFacts {
    std::string event;    // "rise", "clear" or "acknowledge"
    std::string channel;  // "voltage", "current" or "power"
    std::string side;     // "low" or "high"
    std::string limit;    // the limit, as a number
    std::string value;    // the reading's value, as a number
    std::string unit;     // "V", "A", "W" or "VA"
    std::string time;     // UTC, ISO 8601 with milliseconds
    std::string meter;    // the meter's name
    std::string device;   // the device its port opens
};

// The variables a command is given, NAME=VALUE, in a fixed order.
std::vector<std::string> AlarmEnvironment(const AlarmFacts& facts);

class CAlarmCommands {
  public:
    CAlarmCommands() = default;
    CAlarmCommands(const CAlarmCommands&) = delete;
    CAlarmCommands& operator=(const CAlarmCommands&) = delete;
    // Commands still running are left to run; the system reaps them when the program ends.
    ~CAlarmCommands() = default;

    // Starts `command` through the system's shell (/bin/sh -c, or cmd.exe /c on Windows), with
    // standard input on the null device and the alarm's facts added to the program's environment.
    // Empty when it started; otherwise why not, one sentence.
    std::string Run(const std::string& command, const AlarmFacts& facts);
    // One sentence for each command that has ended since the last call and did not succeed.
    std::vector<std::string> Reap();
    // How many are still running.
    std::size_t Running() const { return running_.size(); }

  private:
    struct Started {
        long pid;
        std::string command;
        void* process = nullptr;  // Windows: the process's handle, closed once it has ended
    };
    std::vector<Started> running_;
};
