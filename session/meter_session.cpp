// SPDX-License-Identifier: MIT
#include "session/meter_session.h"

#include <span>

#include "meter/reading_text.h"

CMeterSession::CMeterSession(IByteSource& port, IPortWarnings& warnings, IClock& clock)
    : port_(port), warnings_(warnings), portWarnings_(port.Warnings()), clock_(&clock) {
    port_.SetWarnings(this);
    assembler_.SetFrameHandler([this](const Frame& frame) { ProcessFrame(frame); });
}

CMeterSession::~CMeterSession() {
    // The port outlives the session, so it must not be left pointing at a destroyed warning sink.
    port_.SetWarnings(portWarnings_);
}

void CMeterSession::OpenPort(int portNumber) {
    port_.OpenPort(portNumber);
    ReportPortState();
}

void CMeterSession::ResetCycles() {
    assembler_.Reset();
    freshData_ = false;
    highCurrent_ = false;
}

void CMeterSession::OnPollTick() {
    // A port that is not ready yet, or no longer, is tried again; the sinks hear of it.
    port_.RetryPort();
    if (port_.GetState() == PortState::kReady && port_.ReadBytes() > 0) {
        // Bytes from before a reconnection never complete a frame with bytes after it.
        if (port_.Connection() != assembledConnection_) {
            assembledConnection_ = port_.Connection();
            assembler_.Reset();
        }
        const std::span<const std::uint8_t> bytes = port_.Received();
        assembler_.FeedBytes(bytes.data(), bytes.size());
    }
    ReportPortState();
}

void CMeterSession::ProcessFrame(const Frame& frame) {
    recordLine_.clear();
    StampedReading stamped{clock_->Now(),      &meter_, &frame, ComputeReading(frame, calibration_),
                           calibration_.valid, {}};
    stamped.texts = BuildReadingTexts(stamped.reading, separator_);
    recordLine_ = stamped.texts.recordLine;
    highCurrent_ = stamped.reading.highCurrent;
    freshData_ = true;
    sinks_.OnReading(stamped);
}

void CMeterSession::OnStatusTick() {
    if (reportedSending_ != freshData_) {
        reportedSending_ = freshData_;
        sinks_.OnStateChange(
            Change(freshData_ ? SessionEvent::kMeterSending : SessionEvent::kMeterQuiet));
    }
    sinks_.OnStatusTick(clock_->Now());
    freshData_ = false;
}

void CMeterSession::ReportRecording(bool started, const std::string& fileName) {
    StateChange change =
        Change(started ? SessionEvent::kRecordingStarted : SessionEvent::kRecordingStopped);
    change.detail = fileName;
    sinks_.OnStateChange(change);
}

void CMeterSession::ReportPortState() {
    const PortState state = port_.GetState();
    if (state == reportedPortState_ && port_.Fault() == reportedPortFault_) {
        return;
    }
    reportedPortState_ = state;
    reportedPortFault_ = port_.Fault();
    StateChange change =
        Change(state == PortState::kReady ? SessionEvent::kPortReady : SessionEvent::kPortNotReady);
    change.reason = port_.NotReadyReason();
    sinks_.OnStateChange(change);
}

StateChange CMeterSession::Change(SessionEvent event) const {
    StateChange change;
    change.stamp = clock_->Now();
    change.meter = &meter_;
    change.event = event;
    change.portState = port_.GetState();
    return change;
}

void CMeterSession::ShowWarning(const std::string& text) {
    warnings_.ShowWarning(text);
}
