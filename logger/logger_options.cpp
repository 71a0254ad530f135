// SPDX-License-Identifier: MIT
#include "logger/logger_options.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>

#include "cli/option_reader.h"
#include "logger/broker_options.h"

namespace {

enum Option { kConfig, kMeter, kHelp, kVersion };

constexpr std::array kRules = {
    OptionRule{"config", true, kConfig, 'c'},
    OptionRule{"meter", true, kMeter, 'm'},
    OptionRule{"help", false, kHelp, 'h'},
    OptionRule{"version", false, kVersion, 'V'},
};

}  // namespace

std::string ParseLoggerOptions(const std::vector<std::string>& given, LoggerOptions& options) {
    std::vector<std::string> words = given;
    MqttConfig checked;
    std::string complaint = TakeBrokerOptions(words, checked, &options.brokerWords);
    if (!complaint.empty()) {
        return complaint;
    }
    const auto take = [&options](int id, const std::string& value, std::string& why) {
        switch (id) {
            case kConfig:
                options.configPath = value;
                return OptionStep::kGoOn;
            case kMeter:
                options.meters.push_back(value);
                return OptionStep::kGoOn;
            case kHelp:
                options.run = LoggerOptions::Run::kHelp;
                return OptionStep::kEnd;
            case kVersion:
                options.run = LoggerOptions::Run::kVersion;
                return OptionStep::kEnd;
            default:
                why = "extra operand '" + value + "'";
                return OptionStep::kRefuse;
        }
    };
    ReadOptions(words, kRules, take, complaint);
    return complaint;
}

std::string LoggerUsage() {
    return "Usage: tolvexusb-logger [OPTION]...\n"
           "Log several meters, each on its own port, into the history store.\n"
           "\n"
           "  -m, --meter NAME=PORT    log the meter on port PORT (1 to 9) as NAME; repeat for\n"
           "                           more meters\n"
           "  -c, --config FILE        read the meters, limits, calibrations, store and broker\n"
           "                           from FILE (default: $XDG_CONFIG_HOME/tolvexusb/logger.conf\n"
           "                           when it exists)\n"
           "      --mqtt URL           publish to the MQTT broker at mqtt://HOST[:PORT] or\n"
           "                           mqtts://HOST[:PORT] (TLS)\n"
           "      --mqtt-user NAME     log in to the broker as NAME\n"
           "      --mqtt-password-file FILE  the broker password from the first line of FILE\n"
           "                           (or from the variable TOLVEX_MQTT_PASSWORD)\n"
           "      --mqtt-ca FILE       trust the broker's certificate from this authority\n"
           "                           (default: the system's authorities)\n"
           "      --mqtt-base TOPIC    topics under TOPIC (default: tolvexusb)\n"
           "      --mqtt-every-reading  one state message per reading (default: one a second)\n"
           "      --mqtt-no-late       do not send from the store what the broker missed\n"
           "  -h, --help               display this help and exit\n"
           "  -V, --version            output version information and exit\n"
           "\n"
           "Enter on a terminal, or SIGUSR1, prints one status line per meter. SIGHUP reads\n"
           "the configuration again; SIGINT and SIGTERM end the run once every reading is\n"
           "in the store.\n"
           "\n"
           "Exit status: 0 after a stop signal, 2 for a bad command line, 78 for a\n"
           "configuration that cannot be run.\n";
}

std::string DefaultLoggerConfigPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/tolvexusb/logger.conf";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/tolvexusb/logger.conf";
}

std::string LoadLoggerConfig(const LoggerOptions& options, LoggerConfig& config) {
    config = LoggerConfig{};
    std::string path = options.configPath;
    struct stat st {};
    if (path.empty() && ::lstat(DefaultLoggerConfigPath().c_str(), &st) == 0) {
        path = DefaultLoggerConfigPath();
    }
    if (!path.empty()) {
        if (std::string failure = ReadLoggerConfig(path, config); !failure.empty()) {
            return failure;
        }
    }
    for (const std::string& meter : options.meters) {
        if (std::string failure = AddMeter(meter, config); !failure.empty()) {
            return "--meter: " + failure + ".";
        }
    }
    // The command line's broker options over the file's.
    std::vector<std::string> broker = options.brokerWords;
    TakeBrokerOptions(broker, config.mqtt);
    return CheckLoggerConfig(config);
}
