// SPDX-License-Identifier: MIT
#pragma once
// Home Assistant's MQTT discovery: one retained config message per sensor of a meter, so that the
// meter shows up with its voltage, current, power and energy without a line of configuration.

#include <string>
#include <string_view>
#include <vector>

struct BrokerMessage {
    std::string topic;
    std::string payload;
    int qos = 0;
    bool retain = false;
};

struct MeterTopics {
    std::string state;   // <base>/<meter>/state
    std::string status;  // <base>/<meter>/status: online or offline, retained, the Last Will
    std::string alarm;   // <base>/<meter>/alarm
};

MeterTopics TopicsFor(std::string_view base, std::string_view meterName);

// Where Home Assistant says it has (re)started: "online" there asks for discovery again.
inline constexpr std::string_view kHomeAssistantStatusTopic = "homeassistant/status";

// `expireAfterSeconds`: how long Home Assistant keeps a value without a new message.
std::vector<BrokerMessage> DiscoveryMessages(std::string_view base, std::string_view meterName,
                                             int expireAfterSeconds, std::string_view version);
