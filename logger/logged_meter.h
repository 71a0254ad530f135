// SPDX-License-Identifier: MIT
#pragma once
// One meter of the service: its port, its session and the sinks of its own (energy, limits,
// status, broker) behind the store that all meters share. The store is told of every reading
// first, so that nothing another sink does can keep a reading from it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alarms/limit_watch.h"
#include "energy/energy_sink.h"
#include "logger/alarm_report.h"
#include "logger/logger_config.h"
#include "logger/meter_status.h"
#include "port/meter_port.h"
#include "session/meter_session.h"

class CLoggedMeter final : private IPortWarnings {
  public:
    using Say = std::function<void(const std::string&)>;

    // `store` (may be null) outlives the meter or is replaced through SetStore first.
    CLoggedMeter(const MeterConfig& config, const CalibrationTable& calibration,
                 IReadingSink* store, Say say);
    ~CLoggedMeter() override;
    CLoggedMeter(const CLoggedMeter&) = delete;
    CLoggedMeter& operator=(const CLoggedMeter&) = delete;

    // Opens the port; one that is not there yet is tried again at every poll tick.
    void Start();
    void PollTick() { session_.OnPollTick(); }
    void StatusTick();

    // A new calibration and new limits on the same port: the port stays open.
    void Change(const MeterConfig& config, const CalibrationTable& calibration);
    void SetStore(IReadingSink* store);
    // Sinks after the store and the meter's own (the broker); null takes it away.
    void SetExtraSink(IReadingSink* sink, IAlarmListener* alarms);

    const MeterConfig& Config() const { return config_; }
    const MeterIdentity& Identity() const { return identity_; }
    const CEnergySink& Energy() const { return energy_; }
    std::string StatusLine() const;

  private:
    void ShowWarning(const std::string& text) override;
    // The sinks in their order, after any change of one of them.
    void Wire();
    void NewLimits();

    MeterConfig config_;
    MeterIdentity identity_;
    Say say_;
    CMeterPort port_;
    CMeterSession session_;
    IReadingSink* store_;
    CEnergySink energy_;
    std::unique_ptr<CLimitWatch> limits_;
    CAlarmReport alarms_;
    CMeterStatus status_;
    IReadingSink* extra_ = nullptr;
    IAlarmListener* extraAlarms_ = nullptr;
    std::vector<IReadingSink*> wired_;  // on the session, in order
};
