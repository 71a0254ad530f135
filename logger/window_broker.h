// SPDX-License-Identifier: MIT
#pragma once
// The window's meter on the broker, as a sink of the window's session: made when the [MQTT]
// section of the profile or the command line names a broker, for the meter the session names,
// and made anew when the window opens another port. Its alarms and energy go with it, and what
// the broker missed while it was down is sent late from the window's store, as the logger does.
// Nothing here waits for the broker or the store's writer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "broker/broker_sink.h"
#include "history/history_sink.h"
#include "logger/late_replay.h"
#include "logger/logger_config.h"
#include "sinks/reading_sink.h"

// Takes the broker's options out of the window's command line and keeps them for the window's
// broker; empty, or the complaint.
std::string TakeWindowBrokerOptions(std::vector<std::string>& words);

class CWindowBroker final : public IReadingSink, public IAlarmListener {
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
    void OnAlarm(const AlarmNotice& notice) override;

    // The meter's totals, in every state message from now on; null for none.
    void KeepEnergy(const CEnergySink* energy);
    // The store the window writes at `path` through `sink` (empty and null: none), which the
    // late readings are read from; the caller tells of a change once the store before has been
    // written and closed. Readings missed before the change are read from the store before.
    void UseStore(const std::string& path, const CHistorySink* sink);

    bool Active() const { return sink_ != nullptr; }
    bool Connected() const { return sink_ != nullptr && sink_->Connected(); }

  private:
    // A sink for `meter` unless there is one for it already.
    void Follow(const MeterIdentity* meter);
    void MakeReplay();
    // Outages taken from the sink go to the replay once the store's writer has had their
    // readings; sends the next late messages.
    void QueueLate();
    void StepLate();

    Say say_;
    MqttConfig config_;
    MeterIdentity meter_;
    std::unique_ptr<CBrokerSink> sink_;
    bool refused_ = false;  // the configuration was told to be unusable: once is enough
    const CEnergySink* energy_ = nullptr;
    std::string storePath_;
    const CHistorySink* store_ = nullptr;
    std::unique_ptr<CLateReplay> replay_;  // null without a store or with late readings off
    struct Unwritten {
        CBrokerSink::Outage outage;
        // The store's hand-overs as of the status tick after the outage was taken: by then the
        // store has been handed its readings, whichever of the two the session tells first.
        std::optional<std::uint64_t> handedOver;
    };
    std::vector<Unwritten> unwritten_;
    long long lastWallMs_ = 0;  // the last reading's: the readings after it go to a new store
};
