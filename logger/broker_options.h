// SPDX-License-Identifier: MIT
#pragma once
// The broker's options, the same for the logger and the window: taken out of a command line
// before the program's own reader sees the rest, and the [MQTT] section of an INI file (the
// logger's configuration or the window's profile) read on its own.

#include <string>
#include <vector>

#include "logger/logger_config.h"

// Takes --mqtt URL, --mqtt-user NAME, --mqtt-password-file FILE, --mqtt-ca FILE,
// --mqtt-base TOPIC (each also as --OPTION=VALUE), --mqtt-every-reading and --mqtt-no-late out of
// `words`, in order, over what `config` holds. Words after "--" are left alone. Empty when they
// hold; otherwise the complaint (--mqtt-password is refused: a command line is read by all).
// `taken`, when given, gets the words taken, to be applied again over another configuration.
std::string TakeBrokerOptions(std::vector<std::string>& words, MqttConfig& config,
                              std::vector<std::string>* taken = nullptr);

// The [MQTT] section of the INI text, over what `config` holds; other sections are left alone.
// Empty when it holds; otherwise why not, naming the line.
std::string ReadMqttSection(const std::string& text, MqttConfig& config);
