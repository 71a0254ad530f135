// SPDX-License-Identifier: MIT
#pragma once
// The meter beneath every front-end: the poll step that turns the source's bytes into frames and
// readings, and the status step that judges whether the meter sends. Every reading, stamped once,
// and every change of state go to the sinks registered at start-up; what a window shows of them is
// its presenter's business. One thread; nothing here blocks longer than one read.

#include <cstdint>
#include <optional>
#include <string>

#include "meter/frame_assembler.h"
#include "meter/reading.h"
#include "port/byte_source.h"
#include "sinks/clock.h"
#include "sinks/sink_list.h"

class CMeterSession : private IPortWarnings {
  public:
    // `port` outlives the session; while the session lives, the port's warnings go to `warnings`.
    CMeterSession(IByteSource& port, IPortWarnings& warnings, IClock& clock = SystemClock());
    ~CMeterSession() override;
    CMeterSession(const CMeterSession&) = delete;
    CMeterSession& operator=(const CMeterSession&) = delete;

    // The decimal separator of the reading texts.
    void SetSeparator(char separator) { separator_ = separator; }
    char Separator() const { return separator_; }
    void UseCalibration(const CalibrationTable& calibration) { calibration_ = calibration; }
    const CalibrationTable& Calibration() const { return calibration_; }
    // Stamps every reading and change; tests hold a CSettableClock.
    void SetClock(IClock& clock) { clock_ = &clock; }
    const IClock& Clock() const { return *clock_; }
    // Sinks are told in the order they were added.
    void AddSink(IReadingSink& sink) { sinks_.Add(sink); }
    void RemoveSink(IReadingSink& sink) { sinks_.Remove(sink); }
    // The meter's name and device, as the sinks are told.
    void SetMeter(MeterIdentity meter) { meter_ = std::move(meter); }
    const MeterIdentity& Meter() const { return meter_; }

    // (Re)opens the port with `portNumber`; the sinks hear of its state when it changed.
    void OpenPort(int portNumber);
    // The start-up zeroing of the cycles: assembler, fresh data, high current.
    void ResetCycles();

    // Timer 1: tries a port that is not ready again, drains a ready one into the assembler, and
    // hands each completed frame on at once through ProcessFrame.
    void OnPollTick();
    // One frame: its reading and texts, computed once; the record line and the two flags are
    // left for the status step, and the stamped reading goes to every sink.
    void ProcessFrame(const Frame& frame);
    // Timer 2, after the window has judged the same window of time: the sinks hear whether the
    // meter started or stopped sending, then the end of the tick; then the fresh-data flag is
    // cleared.
    void OnStatusTick();
    // Recording started (with the record file's name) or stopped, for the sinks.
    void ReportRecording(bool started, const std::string& fileName = std::string());

    const std::string& RecordLine() const { return recordLine_; }
    bool FreshData() const { return freshData_; }
    bool HighCurrent() const { return highCurrent_; }
    PortState GetPortState() const { return port_.GetState(); }
    IByteSource& Port() { return port_; }

  private:
    // Tells the sinks about the port when its state or reason changed since the last time.
    void ReportPortState();
    void ShowWarning(const std::string& text) override;
    StateChange Change(SessionEvent event) const;

    IByteSource& port_;
    IPortWarnings& warnings_;
    IPortWarnings* portWarnings_;  // the port's own, given back when the session ends
    IClock* clock_;
    char separator_ = '.';
    CalibrationTable calibration_;
    CFrameAssembler assembler_;
    std::uint64_t assembledConnection_ = 0;  // the connection the assembler's bytes came from
    std::string recordLine_;
    bool freshData_ = false;
    bool highCurrent_ = false;
    // What the sinks were last told.
    std::optional<PortState> reportedPortState_;
    PortFault reportedPortFault_;
    std::optional<bool> reportedSending_;
    MeterIdentity meter_;
    CSinkList sinks_;
};
