// SPDX-License-Identifier: MIT
#include "logger/logged_meter.h"

#include "history/alarm_state.h"

CLoggedMeter::CLoggedMeter(const MeterConfig& config, const CalibrationTable& calibration,
                           CHistorySink* store, Say say)
    : config_(config),
      identity_{config.name, CMeterPort::DevicePathFor(config.port)},
      say_(std::move(say)),
      session_(port_, *this),
      store_(nullptr),
      limits_(std::make_unique<CLimitWatch>(config.limits, session_.Clock())),
      alarms_(say_),
      status_(say_) {
    session_.SetMeter(identity_);
    session_.UseCalibration(calibration);
    limits_->AddListener(storeAlarms_);
    limits_->AddListener(alarms_);
    limits_->AddListener(extraAlarms_);
    SetStore(store);
}

CLoggedMeter::~CLoggedMeter() {
    SetStore(nullptr);
}

void CLoggedMeter::Recall(const std::string& path) {
    if (path.empty()) {
        return;
    }
    const MeterMemory memory = RecallMeter(path, identity_);
    if (memory.energy) {
        energy_.Restore(*memory.energy);
    }
    RestoreAlarms(*limits_, identity_, memory.alarms);
    // The logger has no acknowledgement: an alarm that cleared says nothing more.
    for (const CLimitAlarm& alarm : limits_->Alarms()) {
        if (alarm.Active()) {
            say_(config_.name + ": the alarm of the " + ChannelName(alarm.Setting().channel) + " " +
                 SideName(alarm.Setting().side) + " limit has stood since the last run.");
        }
    }
}

void CLoggedMeter::Start() {
    session_.ResetCycles();
    session_.OpenPort(config_.port);
}

void CLoggedMeter::StatusTick() {
    session_.OnStatusTick();
    alarms_.ReapCommands();
}

void CLoggedMeter::Change(const MeterConfig& config, const CalibrationTable& calibration) {
    config_ = config;
    session_.UseCalibration(calibration);
    NewLimits();
}

void CLoggedMeter::SetStore(CHistorySink* store) {
    if (store_ != nullptr) {
        store_->ForgetEnergy(energy_, session_.Clock().Now());
    }
    store_ = store;
    storeAlarms_.to = store;
    if (store_ != nullptr) {
        store_->KeepEnergyOf(identity_, energy_);
    }
    Wire();
}

void CLoggedMeter::SetExtraSink(IReadingSink* sink, IAlarmListener* alarms) {
    extra_ = sink;
    extraAlarms_.to = alarms;
    Wire();
}

void CLoggedMeter::Wire() {
    for (IReadingSink* sink : wired_) {
        session_.RemoveSink(*sink);
    }
    wired_.clear();
    for (IReadingSink* sink :
         {static_cast<IReadingSink*>(store_), static_cast<IReadingSink*>(&energy_),
          static_cast<IReadingSink*>(limits_.get()), static_cast<IReadingSink*>(&status_),
          extra_}) {
        if (sink != nullptr) {
            session_.AddSink(*sink);
            wired_.push_back(sink);
        }
    }
}

void CLoggedMeter::NewLimits() {
    // New limits start with no alarm standing, as the window's do: a fresh watch takes the old
    // one's place, which goes once it is off the session.
    std::unique_ptr<CLimitWatch> old = std::move(limits_);
    limits_ = std::make_unique<CLimitWatch>(config_.limits, session_.Clock());
    limits_->SetMeter(identity_);
    limits_->AddListener(storeAlarms_);
    limits_->AddListener(alarms_);
    limits_->AddListener(extraAlarms_);
    Wire();
}

std::string CLoggedMeter::StatusLine() const {
    return status_.Line(config_.name, config_.port, identity_.device);
}

void CLoggedMeter::ShowWarning(const std::string& text) {
    say_(config_.name + ": " + text);
}
