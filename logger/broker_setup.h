// SPDX-License-Identifier: MIT
#pragma once
// The broker as a user configured it, made into what each meter's broker sink needs: the address
// read, the base checked, the password taken from its file or from TOLVEX_MQTT_PASSWORD. A
// password never comes from a command line, and no message here ever holds one.

#include <string>

#include "broker/broker_sink.h"
#include "logger/logger_config.h"

inline constexpr const char* kPasswordVariable = "TOLVEX_MQTT_PASSWORD";

// Empty when `config` can be used, and `settings` then filled; otherwise why not, one sentence.
std::string MakeBrokerSettings(const MqttConfig& config, BrokerSinkSettings& settings);
