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
        (sink_ && meter->name == meter_.name && meter->device == meter_.device)) {
        return;
    }
    BrokerSinkSettings settings;
    std::string failure = MakeBrokerSettings(config, settings);
    settings.version = TOLVEX_VERSION;
    auto sink =
        failure.empty() ? std::make_unique<CBrokerSink>(settings, *meter, say_, energy_) : nullptr;
    if (sink) {
        failure = sink->Start();
    }
    if (!failure.empty()) {
        refused_ = true;
        say_("MQTT: not publishing: " + failure);
        return;
    }
    sink_ = std::move(sink);
    meter_ = *meter;
    MakeReplay();
}

void CWindowBroker::MakeReplay() {
    unwritten_.clear();
    replay_.reset();
    if (sink_ && config_.replayLate && store_ != nullptr && !storePath_.empty()) {
        replay_ = std::make_unique<CLateReplay>(storePath_, meter_, config_.everyReading);
    }
}

void CWindowBroker::KeepEnergy(const CEnergySink* energy) {
    energy_ = energy;
    if (sink_) {
        sink_->SetEnergy(energy);
    }
}

void CWindowBroker::UseStore(const std::string& path, const CHistorySink* sink) {
    if (path == storePath_ && sink == store_) {
        return;
    }
    const bool follows = replay_ != nullptr && sink != nullptr && !path.empty();
    storePath_ = path;
    store_ = sink;
    if (!follows) {
        MakeReplay();
        return;
    }
    // The store before has been handed every reading it took: what the broker missed of them
    // is sent from it all the same, what it misses from now on from the new one.
    for (const Unwritten& each : unwritten_) {
        replay_->Add(each.outage);
    }
    unwritten_.clear();
    replay_->UseStore(path, lastWallMs_ + 1);
}

void CWindowBroker::OnReading(const StampedReading& reading) {
    lastWallMs_ = WallMs(reading.stamp);
    Follow(reading.meter);
    if (sink_) {
        sink_->OnReading(reading);
        StepLate();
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
        QueueLate();
        StepLate();
    }
}

void CWindowBroker::OnAlarm(const AlarmNotice& notice) {
    if (sink_) {
        sink_->OnAlarm(notice);
    }
}

void CWindowBroker::QueueLate() {
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
        if (!it->handedOver) {
            it->handedOver = store_->HandedOver();
            ++it;
        } else if (store_->Tried(*it->handedOver)) {
            replay_->Add(it->outage);
            it = unwritten_.erase(it);
        } else {
            ++it;
        }
    }
    if (const auto outage = sink_->TakeOutage(); outage && replay_) {
        unwritten_.push_back({*outage, std::nullopt});
    }
}

// The window has no tick of the replay's own: it goes on at every reading (a few a second) and
// at every status tick, so a meter that has gone quiet still has its late readings sent.
void CWindowBroker::StepLate() {
    if (replay_ && replay_->Pending()) {
        replay_->Step(*sink_);
    }
}
