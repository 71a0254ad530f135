// SPDX-License-Identifier: MIT
#include "logger/meter_status.h"

void CMeterStatus::OnReading(const StampedReading& reading) {
    latest_ = reading.texts;
    ++readings_;
}

void CMeterStatus::OnStateChange(const StateChange& change) {
    const std::string name = change.meter != nullptr ? change.meter->name : std::string();
    const std::string device = change.meter != nullptr ? change.meter->device : std::string();
    switch (change.event) {
        case SessionEvent::kPortReady:
            ready_ = true;
            notReady_.clear();
            say_(name + ": " + device + " is open.");
            break;
        case SessionEvent::kPortNotReady:
            ready_ = false;
            sending_ = false;
            notReady_ = change.reason;
            say_(name + ": " + change.reason);
            break;
        case SessionEvent::kMeterSending:
            sending_ = true;
            say_(name + ": the meter is sending.");
            break;
        case SessionEvent::kMeterQuiet:
            // Quiet before the first frame is no news; quiet after sending is.
            if (sending_) {
                say_(name + ": the meter has stopped sending.");
            }
            sending_ = false;
            break;
        case SessionEvent::kRecordingStarted:
        case SessionEvent::kRecordingStopped:
            break;
    }
}

std::string CMeterStatus::Line(const std::string& name, int port, const std::string& device) const {
    std::string line = name + " (port " + std::to_string(port) + ", " + device + "): ";
    if (!ready_) {
        line += notReady_.empty() ? std::string("not open") : notReady_;
    } else if (latest_) {
        line += latest_->voltageDisplay + " " + latest_->currentDisplay + ", " +
                (sending_ ? "sending" : "quiet");
    } else {
        line += "open, nothing received yet";
    }
    return line + ", " + std::to_string(readings_) + " readings";
}
