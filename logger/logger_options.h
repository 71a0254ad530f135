// SPDX-License-Identifier: MIT
#pragma once
// The logging service's command line, and the configuration it makes together with the file.

#include <optional>
#include <string>
#include <vector>

#include "logger/logger_config.h"

// The exit status of a configuration that cannot be run: the service manager is told not to
// start it again until someone has mended it (EX_CONFIG of sysexits.h).
inline constexpr int kBadConfigStatus = 78;

struct LoggerOptions {
    enum class Run { kLog, kHelp, kVersion };
    Run run = Run::kLog;
    std::string configPath;                // --config; empty: the default file when present
    std::vector<std::string> meters;       // --meter NAME=PORT, in order
    std::vector<std::string> brokerWords;  // the broker's options, over the [MQTT] section's
};

// `words` excludes the program's name. Empty when they hold; otherwise the complaint.
std::string ParseLoggerOptions(const std::vector<std::string>& words, LoggerOptions& options);
std::string LoggerUsage();

// $XDG_CONFIG_HOME/tolvexusb/logger.conf, ~/.config/tolvexusb/logger.conf without it.
std::string DefaultLoggerConfigPath();
// The file (--config, or the default one when it exists), then the command line's meters on top.
// Empty when the result can be run; otherwise why not, one sentence.
std::string LoadLoggerConfig(const LoggerOptions& options, LoggerConfig& config);
