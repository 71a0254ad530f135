// SPDX-License-Identifier: MIT
#include "logger/broker_options.h"

#include <array>
#include <string_view>

namespace {

struct BrokerOption {
    std::string_view name;
    std::string MqttConfig::*text = nullptr;  // an option with a value
    bool MqttConfig::*flag = nullptr;         // a switch, and what it sets the flag to
    bool value = false;
};

constexpr std::array kBrokerOptions = {
    BrokerOption{"--mqtt", &MqttConfig::url},
    BrokerOption{"--mqtt-user", &MqttConfig::user},
    BrokerOption{"--mqtt-password-file", &MqttConfig::passwordFile},
    BrokerOption{"--mqtt-ca", &MqttConfig::caFile},
    BrokerOption{"--mqtt-base", &MqttConfig::base},
    BrokerOption{"--mqtt-every-reading", nullptr, &MqttConfig::everyReading, true},
    BrokerOption{"--mqtt-no-late", nullptr, &MqttConfig::replayLate, false},
};

}  // namespace

std::string TakeBrokerOptions(std::vector<std::string>& words, MqttConfig& config,
                              std::vector<std::string>* taken) {
    std::vector<std::string> rest;
    const auto take = [taken](const std::string& word) {
        if (taken != nullptr) {
            taken->push_back(word);
        }
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") {
            rest.insert(rest.end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
            break;
        }
        const std::string_view name = std::string_view(word).substr(0, word.find('='));
        if (name == "--mqtt-password") {
            return "no password on the command line, where every user can read it: use "
                   "--mqtt-password-file FILE or the variable TOLVEX_MQTT_PASSWORD";
        }
        const BrokerOption* option = nullptr;
        for (const BrokerOption& each : kBrokerOptions) {
            if (each.name == name) {
                option = &each;
            }
        }
        if (option == nullptr) {
            rest.push_back(word);
            continue;
        }
        take(word);
        const bool inline_ = name.size() < word.size();
        if (option->flag != nullptr) {
            if (inline_) {
                return "option '" + std::string(name) + "' doesn't allow an argument";
            }
            config.*(option->flag) = option->value;
            continue;
        }
        if (inline_) {
            config.*(option->text) = word.substr(name.size() + 1);
        } else if (i + 1 < words.size()) {
            config.*(option->text) = words[++i];
            take(words[i]);
        } else {
            return "option '" + std::string(name) + "' requires an argument";
        }
    }
    words = std::move(rest);
    return {};
}

std::string ReadMqttSection(const std::string& text, MqttConfig& config) {
    // Only the section's lines go to the configuration's reader, at their own line numbers.
    std::string only;
    bool inside = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string_view line(text.data() + start, end - start);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] == '[') {
            inside = line.substr(first).rfind("[MQTT]", 0) == 0;
        }
        only += inside ? std::string(line) : std::string();
        only += '\n';
        start = end + 1;
    }
    LoggerConfig parsed;
    parsed.mqtt = config;
    std::string failure = ParseLoggerConfig(only, parsed);
    if (failure.empty()) {
        config = parsed.mqtt;
    }
    return failure;
}
