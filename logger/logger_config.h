// SPDX-License-Identifier: MIT
#pragma once
// What the logging service runs: its meters, each with a port, a calibration and limits, the
// history store and the broker. From a configuration file of its own and the command line.
//
//   [Meters]              NAME = PORT (1 to 9, as the window's Options)
//   input = 1
//   output = 2
//   [Limits]              NAME = LIMIT, as many lines as limits
//   output = voltage<4.75,delay=3
//   [Calibration]         NAME = FILE
//   [History]             file = FILE, or none; retention-days = DAYS
//   [MQTT]                url, user, password-file, ca-file, base, every-reading = yes|no,
//                         late = yes|no

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alarms/limit.h"

struct MeterConfig {
    std::string name;
    int port = 0;
    std::string calibrationFile;  // empty: none
    std::vector<LimitSetting> limits;
};

struct MqttConfig {
    std::string url;  // empty: no broker
    std::string user;
    std::string passwordFile;
    std::string caFile;
    std::string base;
    bool everyReading = false;
    // The readings the broker missed while it was down, sent from the store once it is back.
    bool replayLate = true;

    bool operator==(const MqttConfig&) const = default;
};

struct LoggerConfig {
    std::vector<MeterConfig> meters;
    std::string historyFile;  // empty: the default store
    bool noHistory = false;
    int retentionDays = 90;
    MqttConfig mqtt;
};

// Adds what `text` says to `config`; empty when it holds, otherwise why not, one sentence that
// names the line.
std::string ParseLoggerConfig(std::string_view text, LoggerConfig& config);
// The same from a file, which must be a regular file (a pipe or a device would hold the service
// at its start, a folder is a mistake); `~/` at the start of a path in it is the home folder.
std::string ReadLoggerConfig(const std::string& path, LoggerConfig& config);
// "NAME=PORT" as --meter gives it.
std::string AddMeter(std::string_view nameAndPort, LoggerConfig& config);
// The meters taken together: at least one, no name or port twice, each meter's limits holding.
std::string CheckLoggerConfig(const LoggerConfig& config);

MeterConfig* FindMeter(LoggerConfig& config, std::string_view name);
