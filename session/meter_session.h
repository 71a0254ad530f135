// SPDX-License-Identifier: MIT
#pragma once
// The meter's behaviour beneath every front-end: the poll step that turns the port's bytes into
// frames, readings and texts; the status step that judges whether the meter sends; recording; and
// the history the trend window draws. A front-end routes its 100 ms timer to OnPollTick, its
// 1200 ms timer to OnStatusTick and its buttons to StartRecord and StopRecord, and shows what
// its IMeterSessionObserver is told. One thread; nothing here blocks longer than one port read.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "meter/frame_assembler.h"
#include "meter/reading.h"
#include "port/meter_port.h"
#include "recording/record_file.h"
#include "recording/record_schedule.h"
#include "session/session_observer.h"
#include "settings/app_settings.h"
#include "sinks/sink_list.h"
#include "trend/trend_history.h"

class CMeterSession : private IPortWarnings {
  public:
    // The wall clock: record headers and history stamps. Tests set their own.
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `port` is the program's one serial link and outlives the session; while the session lives,
    // the port's warnings go to `observer`.
    CMeterSession(CMeterPort& port, IMeterSessionObserver& observer);
    ~CMeterSession() override;
    CMeterSession(const CMeterSession&) = delete;
    CMeterSession& operator=(const CMeterSession&) = delete;

    // The settings in use: record file, period, port number, separator. Setting them opens no
    // port; OpenPort does.
    void UseSettings(const AppSettings& settings) { settings_ = settings; }
    const AppSettings& Settings() const { return settings_; }
    void UseCalibration(const CalibrationTable& calibration) { calibration_ = calibration; }
    const CalibrationTable& Calibration() const { return calibration_; }
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Where every stamped reading goes, after the window's controls have it.
    void AddSink(IReadingSink& sink) { sinks_.Add(sink); }
    void RemoveSink(IReadingSink& sink) { sinks_.Remove(sink); }
    // The meter's name and device, as the sinks are told.
    void SetMeter(MeterIdentity meter) { meter_ = std::move(meter); }

    // (Re)opens the port with `portNumber`; label 1010 follows: "Ready..." or "Not ready!".
    void OpenPort(int portNumber);
    // The start-up zeroing: record count, assembler, fresh data, high current, recording.
    void ResetCycles();

    // Timer 1: tries a port that is not ready again, drains a ready one into the assembler, and
    // shows each completed frame at once through ProcessFrame.
    void OnPollTick();
    // Controls 1011, 1003 and 1004 from one frame; leaves the record line and the flags for the
    // status step, and adds the reading to the history.
    void ProcessFrame(const Frame& frame);
    // Timer 2: current range (1005), meter status (1009, and "---" in 1003 and 1004 when no frame
    // came since the last tick), then RecordTick, then the fresh-data flag is cleared.
    void OnStatusTick();

    // Button 1001: creates the record file anew (what it held is kept as NAME.bak) and writes its
    // header; when the file cannot be created nothing changes but the reason the observer is
    // shown. Then Stop record becomes the default button and Start record and Options are
    // disabled.
    void StartRecord();
    // Button 1002: the buttons back, and the file closed.
    void StopRecord();
    // One status tick of recording: on a due tick the count (1012) rises and, with fresh data,
    // the record line is written.
    void RecordTick();
    // Shutdown: closes the record file if it is open.
    void CloseRecordFile();

    const std::string& RecordLine() const { return recordLine_; }
    bool FreshData() const { return freshData_; }
    bool HighCurrent() const { return highCurrent_; }
    bool Recording() const { return recording_; }
    std::int32_t RecordCount() const { return schedule_.recordCount; }
    PortState GetPortState() const { return port_.GetState(); }
    // Every frame since start-up, for the trend window.
    const CTrendHistory& History() const { return history_; }

  private:
    // Tells the observer about the port when its state or reason changed since the last time.
    void ShowPortState();
    void ShowWarning(const std::string& text) override;

    CMeterPort& port_;
    IMeterSessionObserver& observer_;
    IPortWarnings* portWarnings_;  // the port's own sink, given back when the session ends
    Clock clock_ = [] { return std::chrono::system_clock::now(); };
    AppSettings settings_;
    CalibrationTable calibration_;
    CFrameAssembler assembler_;
    std::uint64_t assembledConnection_ = 0;  // the port connection the assembler's bytes came from
    std::string recordLine_;
    bool freshData_ = false;
    bool highCurrent_ = false;
    bool recording_ = false;
    RecordSchedule schedule_;  // recordTick and recordCount
    CRecordFile file_;
    // What the port was last shown as.
    std::optional<PortState> shownPortState_;
    PortFault shownPortFault_;
    CTrendHistory history_;
    MeterIdentity meter_;
    CSinkList sinks_;
};
