// SPDX-License-Identifier: MIT
#pragma once
// The window's meter on the broker, as a sink of the window's session: made when the [MQTT]
// section of the profile or the command line names a broker, for the meter the session names,
// and made anew when the window opens another port. Nothing here waits for the broker.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "broker/broker_sink.h"
#include "logger/logger_config.h"
#include "sinks/reading_sink.h"

// Takes the broker's options out of the window's command line and keeps them for the window's
// broker; empty, or the complaint.
std::string TakeWindowBrokerOptions(std::vector<std::string>& words);

class CWindowBroker final : public IReadingSink {
  public:
    using Say = std::function<void(const std::string&)>;

    // The broker's options of the command line (TakeBrokerOptions' `taken`), given at start-up
    // before any window is made; they go over the profile's.
    static void Configure(std::vector<std::string> brokerWords);

    // The broker of the [MQTT] section of the profile file at `profilePath` (a regular file
    // only), with the command line's options over it; no URL, no broker. `say` (default: a line
    // on standard error) tells the link's comings and goings and what cannot be used.
    explicit CWindowBroker(const std::string& profilePath, Say say = {});
    ~CWindowBroker() override;

    void OnReading(const StampedReading& reading) override;
    void OnStateChange(const StateChange& change) override;
    void OnStatusTick(const Stamp& stamp) override;

    bool Active() const { return sink_ != nullptr; }

  private:
    // A sink for `meter` unless there is one for it already.
    void Follow(const MeterIdentity* meter);

    Say say_;
    MqttConfig config_;
    std::string meterName_;
    std::unique_ptr<CBrokerSink> sink_;
    bool refused_ = false;  // the configuration was told to be unusable: once is enough
};
