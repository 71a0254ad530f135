// SPDX-License-Identifier: MIT
#include "broker/discovery.h"

#include "broker/json_object.h"
#include "broker/topic.h"

namespace {

struct SensorRow {
    const char* id;
    const char* name;
    const char* key;  // of the state message
    const char* unit;
    const char* deviceClass;
    const char* stateClass;
};

// Power is real (W) where both channels are steady and apparent (VA) where either alternates;
// a message carries one of them, so each sensor's template allows for the key being absent.
constexpr SensorRow kSensors[] = {
    {"voltage", "Voltage", "voltage_V", "V", "voltage", "measurement"},
    {"current", "Current", "current_A", "A", "current", "measurement"},
    {"power", "Power", "power_W", "W", "power", "measurement"},
    {"apparent_power", "Apparent power", "power_VA", "VA", "apparent_power", "measurement"},
    {"energy", "Energy", "energy_Wh", "Wh", "energy", "total_increasing"},
};

}  // namespace

MeterTopics TopicsFor(std::string_view base, std::string_view meterName) {
    const std::string prefix = std::string(base) + "/" + TopicLevel(meterName) + "/";
    return {prefix + "state", prefix + "status", prefix + "alarm"};
}

std::vector<BrokerMessage> DiscoveryMessages(std::string_view base, std::string_view meterName,
                                             int expireAfterSeconds, std::string_view version) {
    const MeterTopics topics = TopicsFor(base, meterName);
    const std::string node = "tolvexusb_" + DiscoveryId(meterName);
    CJsonObject device;
    device.TextList("identifiers", {node})
        .Text("name", meterName.empty() ? std::string_view("meter") : meterName)
        .Text("model", "TolvexUSB")
        .Text("sw_version", version);

    std::vector<BrokerMessage> messages;
    for (const SensorRow& sensor : kSensors) {
        const std::string key = sensor.key;
        CJsonObject config;
        config.Text("name", sensor.name)
            .Text("unique_id", node + "_" + sensor.id)
            .Text("state_topic", topics.state)
            .Text("value_template",
                  "{{ value_json." + key + " if value_json." + key + " is defined else none }}")
            .Text("unit_of_measurement", sensor.unit)
            .Text("device_class", sensor.deviceClass)
            .Text("state_class", sensor.stateClass)
            .Text("availability_topic", topics.status)
            .Text("payload_available", "online")
            .Text("payload_not_available", "offline")
            .Integer("expire_after", expireAfterSeconds)
            .Object("device", device);
        messages.push_back(
            {"homeassistant/sensor/" + node + "/" + sensor.id + "/config", config.Json(), 1, true});
    }
    return messages;
}
