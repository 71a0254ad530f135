// SPDX-License-Identifier: MIT
#include "logger/window_broker.h"

#include <sys/stat.h>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "logger/broker_options.h"
#include "logger/broker_setup.h"

namespace {

std::vector<std::string>& CommandLineWords() {
    static std::vector<std::string> words;
    return words;
}

// A profile is small; a larger file or anything but a regular one is not read.
constexpr off_t kLargestProfile = 1 << 20;

std::string ProfileText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestProfile) {
        return {};
    }
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

void SayOnStandardError(const std::string& text) {
    std::fputs(("tolvexusb: " + text + "\n").c_str(), stderr);
}

}  // namespace

std::string TakeWindowBrokerOptions(std::vector<std::string>& words) {
    MqttConfig checked;
    std::vector<std::string> taken;
    std::string complaint = TakeBrokerOptions(words, checked, &taken);
    CWindowBroker::Configure(std::move(taken));
    return complaint;
}

void CWindowBroker::Configure(std::vector<std::string> brokerWords) {
    CommandLineWords() = std::move(brokerWords);
}

CWindowBroker::CWindowBroker(const std::string& profilePath, Say say)
    : say_(say ? std::move(say) : Say(&SayOnStandardError)) {
    if (const std::string failure = ReadMqttSection(ProfileText(profilePath), config_);
        !failure.empty()) {
        say_("MQTT: the profile's [MQTT] section is not used: " + failure);
        config_ = MqttConfig{};
    }
    std::vector<std::string> words = CommandLineWords();
    TakeBrokerOptions(words, config_);
}

CWindowBroker::~CWindowBroker() = default;

void CWindowBroker::Follow(const MeterIdentity* meter) {
    const MqttConfig& config = config_;
    if (meter == nullptr || config.url.empty() || refused_ ||
        (sink_ && meter->name == meterName_)) {
        return;
    }
    BrokerSinkSettings settings;
    std::string failure = MakeBrokerSettings(config, settings);
    settings.version = TOLVEX_VERSION;
    auto sink = failure.empty() ? std::make_unique<CBrokerSink>(settings, *meter, say_) : nullptr;
    if (sink) {
        failure = sink->Start();
    }
    if (!failure.empty()) {
        refused_ = true;
        say_("MQTT: not publishing: " + failure);
        return;
    }
    sink_ = std::move(sink);
    meterName_ = meter->name;
}

void CWindowBroker::OnReading(const StampedReading& reading) {
    Follow(reading.meter);
    if (sink_) {
        sink_->OnReading(reading);
    }
}

void CWindowBroker::OnStateChange(const StateChange& change) {
    Follow(change.meter);
    if (sink_) {
        sink_->OnStateChange(change);
    }
}

void CWindowBroker::OnStatusTick(const Stamp& stamp) {
    if (sink_) {
        sink_->OnStatusTick(stamp);
    }
}
