// SPDX-License-Identifier: MIT
#pragma once
// One meter of the service: its port, its session and the sinks of its own (energy, limits,
// status, broker) behind the store that all meters share. The store is told of every reading
// first, so that nothing another sink does can keep a reading from it, and it keeps the meter's
// alarms and energy totals as well.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alarms/limit_watch.h"
#include "energy/energy_sink.h"
#include "history/history_sink.h"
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
                 CHistorySink* store, Say say);
    ~CLoggedMeter() override;
    CLoggedMeter(const CLoggedMeter&) = delete;
    CLoggedMeter& operator=(const CLoggedMeter&) = delete;

    // What the store at `path` holds of this meter from an earlier run: its energy totals go on
    // from where they were and the alarms that stood stand again. Before Start.
    void Recall(const std::string& path);
    // Opens the port; one that is not there yet is tried again at every poll tick.
    void Start();
    void PollTick() { session_.OnPollTick(); }
    void StatusTick();

    // A new calibration and new limits on the same port: the port stays open.
    void Change(const MeterConfig& config, const CalibrationTable& calibration);
    void SetStore(CHistorySink* store);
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

    // Alarms of whichever watch is the meter's to a listener that may change or go: a watch has
    // no way to drop one.
    class AlarmRelay final : public IAlarmListener {
      public:
        void OnAlarm(const AlarmNotice& notice) override {
            if (to != nullptr) {
                to->OnAlarm(notice);
            }
        }
        IAlarmListener* to = nullptr;
    };

    MeterConfig config_;
    MeterIdentity identity_;
    Say say_;
    CMeterPort port_;
    CMeterSession session_;
    CHistorySink* store_;
    AlarmRelay storeAlarms_;
    CEnergySink energy_;
    std::unique_ptr<CLimitWatch> limits_;
    CAlarmReport alarms_;
    CMeterStatus status_;
    IReadingSink* extra_ = nullptr;
    AlarmRelay extraAlarms_;
    std::vector<IReadingSink*> wired_;  // on the session, in order
};
