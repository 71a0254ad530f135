// SPDX-License-Identifier: MIT
#include "logger/logger_options.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>

#include "cli/option_reader.h"

namespace {

enum Option {
    kConfig,
    kMeter,
    kMqtt,
    kMqttUser,
    kMqttPasswordFile,
    kMqttPassword,
    kMqttCa,
    kMqttBase,
    kMqttEveryReading,
    kMqttNoLate,
    kHelp,
    kVersion,
};

constexpr std::array kRules = {
    OptionRule{"config", true, kConfig, 'c'},
    OptionRule{"meter", true, kMeter, 'm'},
    OptionRule{"mqtt", true, kMqtt},
    OptionRule{"mqtt-user", true, kMqttUser},
    OptionRule{"mqtt-password-file", true, kMqttPasswordFile},
    // Only to refuse it with the reason: a command line is read by every user of the machine.
    OptionRule{"mqtt-password", true, kMqttPassword},
    OptionRule{"mqtt-ca", true, kMqttCa},
    OptionRule{"mqtt-base", true, kMqttBase},
    OptionRule{"mqtt-every-reading", false, kMqttEveryReading},
    OptionRule{"mqtt-no-late", false, kMqttNoLate},
    OptionRule{"help", false, kHelp, 'h'},
    OptionRule{"version", false, kVersion, 'V'},
};

}  // namespace

std::string ParseLoggerOptions(const std::vector<std::string>& words, LoggerOptions& options) {
    std::string complaint;
    const auto take = [&options](int id, const std::string& value, std::string& why) {
        switch (id) {
            case kConfig:
                options.configPath = value;
                return OptionStep::kGoOn;
            case kMeter:
                options.meters.push_back(value);
                return OptionStep::kGoOn;
            case kMqtt:
                options.mqttUrl = value;
                return OptionStep::kGoOn;
            case kMqttUser:
                options.mqttUser = value;
                return OptionStep::kGoOn;
            case kMqttPasswordFile:
                options.mqttPasswordFile = value;
                return OptionStep::kGoOn;
            case kMqttPassword:
                why =
                    "no password on the command line, where every user can read it: use "
                    "--mqtt-password-file FILE or the variable TOLVEX_MQTT_PASSWORD";
                return OptionStep::kRefuse;
            case kMqttCa:
                options.mqttCa = value;
                return OptionStep::kGoOn;
            case kMqttBase:
                options.mqttBase = value;
                return OptionStep::kGoOn;
            case kMqttEveryReading:
                options.mqttEveryReading = true;
                return OptionStep::kGoOn;
            case kMqttNoLate:
                options.mqttLate = false;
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
    MqttConfig& mqtt = config.mqtt;
    for (const auto& [given, field] :
         {std::pair{&options.mqttUrl, &mqtt.url}, std::pair{&options.mqttUser, &mqtt.user},
          std::pair{&options.mqttPasswordFile, &mqtt.passwordFile},
          std::pair{&options.mqttCa, &mqtt.caFile}, std::pair{&options.mqttBase, &mqtt.base}}) {
        if (*given) {
            *field = **given;
        }
    }
    mqtt.everyReading = options.mqttEveryReading.value_or(mqtt.everyReading);
    mqtt.replayLate = options.mqttLate.value_or(mqtt.replayLate);
    return CheckLoggerConfig(config);
}
