// SPDX-License-Identifier: MIT
#include "logger/logger_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <variant>

#include "alarms/limit_text.h"

namespace {

// A configuration file is a few lines; one far larger is not one.
constexpr off_t kLargestConfig = 1 << 20;

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string HomePath(std::string_view path) {
    const char* home = std::getenv("HOME");
    if (path.substr(0, 2) == "~/" && home != nullptr) {
        return std::string(home) + std::string(path.substr(1));
    }
    return std::string(path);
}

bool ParsePort(std::string_view text, int& port) {
    const std::string_view digits = Trim(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return error == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 9;
}

bool ParseYesNo(std::string_view text, bool& value) {
    static const std::map<std::string_view, bool> kWords = {
        {"yes", true}, {"true", true},   {"on", true},   {"1", true},
        {"no", false}, {"false", false}, {"off", false}, {"0", false},
    };
    const auto found = kWords.find(Trim(text));
    if (found == kWords.end()) {
        return false;
    }
    value = found->second;
    return true;
}

// A meter's name: what a user reads in a status line and in the store. Not empty, no control
// characters, no '=' (the configuration's own separator).
bool PlainName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '=') {
            return false;
        }
    }
    return true;
}

using Entry =
    std::function<std::string(std::string_view key, std::string_view value, LoggerConfig& config)>;

std::string MeterEntry(std::string_view key, std::string_view value, LoggerConfig& config) {
    return AddMeter(std::string(key) + "=" + std::string(value), config);
}

std::string LimitEntry(std::string_view key, std::string_view value, LoggerConfig& config) {
    MeterConfig* meter = FindMeter(config, key);
    if (meter == nullptr) {
        return "a limit for \"" + std::string(key) + "\", which is not a meter in [Meters]";
    }
    auto limit = ParseLimit(value);
    if (std::holds_alternative<std::string>(limit)) {
        return std::get<std::string>(limit);
    }
    meter->limits.push_back(std::get<LimitSetting>(limit));
    return {};
}

std::string CalibrationEntry(std::string_view key, std::string_view value, LoggerConfig& config) {
    MeterConfig* meter = FindMeter(config, key);
    if (meter == nullptr) {
        return "a calibration for \"" + std::string(key) + "\", which is not a meter in [Meters]";
    }
    meter->calibrationFile = HomePath(value);
    return {};
}

std::string HistoryEntry(std::string_view key, std::string_view value, LoggerConfig& config) {
    if (key == "file") {
        config.noHistory = value == "none";
        config.historyFile = config.noHistory ? std::string() : HomePath(value);
        return {};
    }
    if (key == "retention-days") {
        int days = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), days);
        if (error != std::errc() || end != value.data() + value.size() || days < 1) {
            return "retention-days needs a whole number of days, 1 or more";
        }
        config.retentionDays = days;
        return {};
    }
    return "unknown key \"" + std::string(key) + "\" (file, retention-days)";
}

std::string MqttEntry(std::string_view key, std::string_view value, LoggerConfig& config) {
    const std::map<std::string_view, std::string*> texts = {
        {"url", &config.mqtt.url},
        {"user", &config.mqtt.user},
        {"base", &config.mqtt.base},
    };
    if (const auto found = texts.find(key); found != texts.end()) {
        *found->second = std::string(value);
        return {};
    }
    if (key == "password-file") {
        config.mqtt.passwordFile = HomePath(value);
        return {};
    }
    if (key == "ca-file") {
        config.mqtt.caFile = HomePath(value);
        return {};
    }
    if (key == "password") {
        return "a password in the configuration: put it in a file of its own, readable by you "
               "alone, and name that file as password-file";
    }
    if (key == "every-reading") {
        return ParseYesNo(value, config.mqtt.everyReading) ? std::string()
                                                           : "every-reading needs yes or no";
    }
    if (key == "late") {
        return ParseYesNo(value, config.mqtt.replayLate) ? std::string() : "late needs yes or no";
    }
    return "unknown key \"" + std::string(key) +
           "\" (url, user, password-file, ca-file, base, every-reading, late)";
}

const std::map<std::string_view, Entry>& Sections() {
    static const std::map<std::string_view, Entry> kSections = {
        {"Meters", &MeterEntry},    {"Limits", &LimitEntry}, {"Calibration", &CalibrationEntry},
        {"History", &HistoryEntry}, {"MQTT", &MqttEntry},
    };
    return kSections;
}

}  // namespace

MeterConfig* FindMeter(LoggerConfig& config, std::string_view name) {
    for (MeterConfig& meter : config.meters) {
        if (meter.name == name) {
            return &meter;
        }
    }
    return nullptr;
}

std::string AddMeter(std::string_view nameAndPort, LoggerConfig& config) {
    const std::size_t equals = nameAndPort.find('=');
    const std::string_view name =
        Trim(nameAndPort.substr(0, equals == std::string_view::npos ? 0 : equals));
    MeterConfig meter;
    if (equals == std::string_view::npos || !PlainName(name) ||
        !ParsePort(nameAndPort.substr(equals + 1), meter.port)) {
        return "a meter is NAME=PORT, a name without control characters and a port from 1 to 9, "
               "not \"" +
               std::string(nameAndPort) + "\"";
    }
    if (FindMeter(config, name) != nullptr) {
        return "the meter \"" + std::string(name) + "\" is named twice";
    }
    meter.name = std::string(name);
    config.meters.push_back(std::move(meter));
    return {};
}

std::string ParseLoggerConfig(std::string_view text, LoggerConfig& config) {
    const Entry* section = nullptr;
    std::string sectionName;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            const auto found = Sections().find(line.back() == ']' ? line.substr(1, line.size() - 2)
                                                                  : std::string_view());
            if (found == Sections().end()) {
                return where + "unknown section " + std::string(line) +
                       " (Meters, Limits, Calibration, History, MQTT).";
            }
            section = &found->second;
            sectionName = std::string(found->first);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return where + "\"" + std::string(line) + "\" is not KEY = VALUE.";
        }
        if (section == nullptr) {
            return where + "an entry before the first [section].";
        }
        const std::string failure =
            (*section)(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), config);
        if (!failure.empty()) {
            std::string sentence = where + "[" + sectionName + "] " + failure;
            if (sentence.back() != '.') {
                sentence += '.';
            }
            return sentence;
        }
    }
    return {};
}

std::string ReadLoggerConfig(const std::string& path, LoggerConfig& config) {
    // Opened without waiting, so that a pipe with no writer is refused rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return "cannot read the configuration " + path + ": " + std::strerror(errno) + ".";
    }
    struct stat st {};
    std::string failure;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = "the configuration " + path + " is not a regular file.";
    } else if (st.st_size > kLargestConfig) {
        failure = "the configuration " + path + " is larger than 1 MiB: not a configuration.";
    }
    std::string text;
    char chunk[4096];
    while (failure.empty()) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failure = "cannot read the configuration " + path + ": " + std::strerror(errno) + ".";
        }
        if (n <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!failure.empty()) {
        return failure;
    }
    const std::string parsed = ParseLoggerConfig(text, config);
    return parsed.empty() ? parsed : path + ", " + parsed;
}

std::string CheckLoggerConfig(const LoggerConfig& config) {
    if (config.meters.empty()) {
        return "no meter to log: name one with --meter NAME=PORT or in [Meters].";
    }
    std::set<int> ports;
    for (const MeterConfig& meter : config.meters) {
        if (!ports.insert(meter.port).second) {
            return "two meters on port " + std::to_string(meter.port) + ": one port, one meter.";
        }
        const std::string limits = CheckLimits(meter.limits);
        if (!limits.empty()) {
            return "meter \"" + meter.name + "\": " + limits;
        }
    }
    return {};
}
