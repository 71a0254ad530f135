// SPDX-License-Identifier: MIT
#include "session/meter_session.h"

#include <span>

#include "meter/reading_text.h"
#include "recording/record_header.h"
#include "resources/control_ids.h"

namespace {

const char* CurrentRangeText(bool freshData, bool highCurrent) {
    if (!freshData) {
        return "Not available!";
    }
    return highCurrent ? "Max. 2 A, peak 6 A!" : "Max. 600 mA!";
}

std::int64_t MillisecondsSinceEpoch(std::chrono::system_clock::time_point when) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
}

}  // namespace

CMeterSession::CMeterSession(CMeterPort& port, IMeterSessionObserver& observer)
    : port_(port), observer_(observer), portWarnings_(port.Warnings()) {
    port_.SetWarnings(this);
    assembler_.SetFrameHandler([this](const Frame& frame) { ProcessFrame(frame); });
}

CMeterSession::~CMeterSession() {
    port_.SetWarnings(portWarnings_);
}

void CMeterSession::OpenPort(int portNumber) {
    port_.OpenPort(portNumber);
    ShowPortState();
}

void CMeterSession::ResetCycles() {
    schedule_.recordCount = 0;
    assembler_.Reset();
    freshData_ = false;
    highCurrent_ = false;
    recording_ = false;
}

void CMeterSession::OnPollTick() {
    // A port that is not ready yet, or no longer, is tried again; the label follows.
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
    ShowPortState();
}

void CMeterSession::ProcessFrame(const Frame& frame) {
    recordLine_.clear();
    const MeterReading reading = ComputeReading(frame, calibration_);
    const ReadingTexts texts = BuildReadingTexts(reading, settings_.separator);
    observer_.SetControlText(ControlId::kRanges, texts.ranges);
    observer_.SetControlText(ControlId::kVoltageDisplay, texts.voltageDisplay);
    observer_.SetControlText(ControlId::kCurrentDisplay, texts.currentDisplay);
    recordLine_ = texts.recordLine;
    highCurrent_ = reading.highCurrent;
    freshData_ = true;
    const Stamp stamp{clock_(), std::chrono::steady_clock::now()};
    history_.Add(MillisecondsSinceEpoch(stamp.wall), MonotonicMs(stamp), reading);
    observer_.FrameProcessed(frame, reading);
    sinks_.OnReading({stamp, &meter_, &frame, reading, calibration_.valid, texts});
}

void CMeterSession::OnStatusTick() {
    observer_.SetControlText(ControlId::kCurrentRange, CurrentRangeText(freshData_, highCurrent_));
    if (freshData_) {
        observer_.SetControlText(ControlId::kMeterStatus, calibration_.valid ? "ON cal" : "ON");
    } else {
        observer_.SetControlText(ControlId::kMeterStatus, "OFF");
        observer_.SetControlText(ControlId::kVoltageDisplay, "---");
        observer_.SetControlText(ControlId::kCurrentDisplay, "---");
    }
    RecordTick();
    freshData_ = false;
}

void CMeterSession::StartRecord() {
    const bool created = file_.Create(settings_.fileName);
    observer_.ShowRecordFailure(file_.Failure());
    if (!created) {
        return;
    }
    file_.Write(RecordHeaderAt(clock_(), settings_.period));

    observer_.EnableControl(ControlId::kStopRecord, true);
    observer_.MakeDefaultButton(ControlId::kStopRecord);
    observer_.RedrawNow(ControlId::kStopRecord);
    observer_.EnableControl(ControlId::kStartRecord, false);
    observer_.RedrawNow(ControlId::kStartRecord);
    observer_.EnableControl(ControlId::kOptions, false);

    recording_ = true;
    StartSchedule(schedule_, settings_.period);
}

void CMeterSession::StopRecord() {
    observer_.EnableControl(ControlId::kStartRecord, true);
    observer_.MakeDefaultButton(ControlId::kStartRecord);
    observer_.EnableControl(ControlId::kStopRecord, false);
    observer_.EnableControl(ControlId::kOptions, true);
    recording_ = false;
    file_.Close();
}

void CMeterSession::RecordTick() {
    if (!recording_) {
        return;
    }
    if (!AdvanceSchedule(schedule_, settings_.period)) {
        return;
    }
    observer_.SetControlText(ControlId::kRecordCount, std::to_string(schedule_.recordCount));
    if (freshData_) {
        file_.Write(recordLine_);
    }
}

void CMeterSession::CloseRecordFile() {
    if (file_.IsOpen()) {
        file_.Close();
    }
}

void CMeterSession::ShowPortState() {
    const PortState state = port_.GetState();
    if (state == shownPortState_ && port_.Fault() == shownPortFault_) {
        return;
    }
    shownPortState_ = state;
    shownPortFault_ = port_.Fault();
    observer_.SetControlText(ControlId::kPortStatus,
                             state == PortState::kReady ? "Ready..." : "Not ready!");
    observer_.ShowPortState(state, port_.NotReadyReason());
}

void CMeterSession::ShowWarning(const std::string& text) {
    observer_.ShowWarning(text);
}
