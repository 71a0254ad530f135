// SPDX-License-Identifier: MIT
#include "logger/logged_meter.h"

CLoggedMeter::CLoggedMeter(const MeterConfig& config, const CalibrationTable& calibration,
                           IReadingSink* store, Say say)
    : config_(config),
      identity_{config.name, CMeterPort::DevicePathFor(config.port)},
      say_(std::move(say)),
      session_(port_, *this),
      store_(store),
      limits_(std::make_unique<CLimitWatch>(config.limits, session_.Clock())),
      alarms_(say_),
      status_(say_) {
    session_.SetMeter(identity_);
    session_.UseCalibration(calibration);
    limits_->AddListener(alarms_);
    Wire();
}

CLoggedMeter::~CLoggedMeter() = default;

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

void CLoggedMeter::SetStore(IReadingSink* store) {
    store_ = store;
    Wire();
}

void CLoggedMeter::SetExtraSink(IReadingSink* sink, IAlarmListener* alarms) {
    extra_ = sink;
    extraAlarms_ = alarms;
    NewLimits();
}

void CLoggedMeter::Wire() {
    for (IReadingSink* sink : wired_) {
        session_.RemoveSink(*sink);
    }
    wired_.clear();
    for (IReadingSink* sink :
         {store_, static_cast<IReadingSink*>(&energy_), static_cast<IReadingSink*>(limits_.get()),
          static_cast<IReadingSink*>(&status_), extra_}) {
        if (sink != nullptr) {
            session_.AddSink(*sink);
            wired_.push_back(sink);
        }
    }
}

void CLoggedMeter::NewLimits() {
    // A watch has no way to drop a listener, and an alarm of a limit that is no more must not
    // stand: a fresh watch takes the old one's place, which goes once it is off the session.
    std::unique_ptr<CLimitWatch> old = std::move(limits_);
    limits_ = std::make_unique<CLimitWatch>(config_.limits, session_.Clock());
    limits_->AddListener(alarms_);
    if (extraAlarms_ != nullptr) {
        limits_->AddListener(*extraAlarms_);
    }
    Wire();
}

std::string CLoggedMeter::StatusLine() const {
    return status_.Line(config_.name, config_.port, identity_.device);
}

void CLoggedMeter::ShowWarning(const std::string& text) {
    say_(config_.name + ": " + text);
}
