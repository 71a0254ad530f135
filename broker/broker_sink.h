// SPDX-License-Identifier: MIT
#pragma once
// One meter's readings and alarms on an MQTT broker: `<base>/<meter>/state` once a second (the
// mean, smallest and largest of its readings) or for every reading, `<base>/<meter>/alarm` for
// each alarm event at QoS 1, and the link's comings and goings told once each. Nothing here
// waits for the broker: what cannot be sent while the link is down is counted as missed.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "alarms/limit_watch.h"
#include "broker/broker_link.h"
#include "broker/state_message.h"
#include "energy/energy_sink.h"
#include "sinks/reading_sink.h"

struct BrokerSinkSettings {
    BrokerSettings link;
    std::string base{"tolvexusb"};
    bool everyReading = false;    // one state message a reading instead of one a second
    int expireAfterSeconds = 30;  // for Home Assistant
    std::string version;          // the program's, in discovery
};

class CBrokerSink final : public IReadingSink, public IAlarmListener {
  public:
    // `say`: one sentence for the user when the link is lost or back (on the caller's thread,
    // from OnStatusTick). `energy`: the meter's totals, added to each state message; may be null.
    CBrokerSink(const BrokerSinkSettings& settings, const MeterIdentity& meter,
                std::function<void(const std::string&)> say, const CEnergySink* energy = nullptr);

    // Empty when the link's thread runs; otherwise why not.
    std::string Start() { return link_.Start(); }
    // The meter's totals from now on; null for none.
    void SetEnergy(const CEnergySink* energy) { energy_ = energy; }

    void OnReading(const StampedReading& reading) override;
    void OnStatusTick(const Stamp& stamp) override;
    void OnAlarm(const AlarmNotice& notice) override;

    bool Connected() const { return link_.Connected(); }
    // State messages that could not be sent while the link was down.
    long long Missed() const { return missed_; }

    // The wall times (ms since the epoch) of the first and the last reading that could not be
    // sent, once the link is up again: the readings to send late, from the store. Taken once.
    struct Outage {
        long long fromMs = 0;
        long long toMs = 0;
    };
    std::optional<Outage> TakeOutage();
    // A state message of readings sent late, on the same topic; false when the link is down.
    bool PublishLate(const std::string& payload);

  private:
    // `fromMs` to `toMs`: the wall times of the readings in the message.
    void Send(const std::string& payload, long long fromMs, long long toMs);
    std::optional<EnergyTotals> Energy() const;

    BrokerSinkSettings settings_;
    MeterTopics topics_;
    std::string meterName_;
    std::function<void(const std::string&)> say_;
    const CEnergySink* energy_;
    CBrokerLink link_;
    CStateWindow window_;
    std::optional<std::chrono::steady_clock::time_point> windowStart_;
    long long windowFromMs_ = 0;  // the wall times of the window's first and last readings
    long long lastWallMs_ = 0;
    long long missed_ = 0;
    std::optional<Outage> outage_;  // readings not sent since the link was lost
    // What was handed to the link lately: a message of QoS 0 taken just before the connection
    // was found dead went nowhere, so the last seconds before a loss are sent late too.
    struct Sent {
        std::chrono::steady_clock::time_point at;
        long long fromMs = 0;
        long long toMs = 0;
    };
    std::deque<Sent> recent_;
};
