// SPDX-License-Identifier: MIT
#pragma once
// Recording as a sink of the meter session: the latest record line of each status window, and on
// every `period`-th status tick after Start that line in the record file when a frame came in the
// window. Start record and Stop record are the window's buttons; they start and stop this.

#include <cstdint>
#include <functional>
#include <string>

#include "recording/record_file.h"
#include "recording/record_schedule.h"
#include "sinks/reading_sink.h"

class CRecordSink final : public IReadingSink {
  public:
    // `showCount` is told the record count on every due tick.
    explicit CRecordSink(std::function<void(std::int32_t)> showCount)
        : showCount_(std::move(showCount)) {}

    // Creates `fileName` anew (what it held is kept as NAME.bak) and writes the header for the
    // local time of `start` and `period`; the first due tick is the very next status tick. False,
    // and nothing changed, when the file cannot be created: Failure() says why.
    bool Start(const std::string& fileName, std::int32_t period, const Stamp& start);
    void Stop();
    // The start-up zeroing: record count and recording.
    void Reset();
    // Shutdown: closes the record file if it is open.
    void CloseFile();
    // One status tick of recording: on a due tick the count rises and, with fresh data, the line
    // is written.
    void RecordTick();

    bool Recording() const { return recording_; }
    std::int32_t RecordCount() const { return schedule_.recordCount; }
    const std::string& Failure() const { return file_.Failure(); }

    void OnReading(const StampedReading& reading) override;
    void OnStatusTick(const Stamp& stamp) override;

  private:
    std::function<void(std::int32_t)> showCount_;
    CRecordFile file_;
    RecordSchedule schedule_;  // recordTick and recordCount
    std::int32_t period_ = 0;
    bool recording_ = false;
    bool freshData_ = false;  // a frame came since the last status tick
    std::string recordLine_;  // the last frame's
};
