// SPDX-License-Identifier: MIT
#pragma once
// Prints decoded frames in the chosen output form.

#include <string>

#include "meter/frame.h"
#include "meter/reading.h"
#include "meter/value_stats.h"
#include "tools/decode_options.h"

class CFrameWriter {
  public:
    // With `timeColumn` CSV rows start with the time text given to WriteFrame.
    CFrameWriter(const DecodeOptions& options, const CalibrationTable& calibration,
                 bool timeColumn);

    // The CSV header comes before the first row, so a stream without frames prints nothing.
    void WriteFrame(const Frame& frame, const std::string& timeText = std::string());
    // After the last frame: the summary table of --stats; nothing for the other forms.
    void Finish() const;

  private:
    void WriteCsvRow(const MeterReading& r, const char* input, const std::string& timeText) const;

    const DecodeOptions& options_;
    const CalibrationTable& calibration_;
    bool timeColumn_;
    long frameNumber_ = 0;
    CValueStats voltageStats_;
    CValueStats currentStats_;
};
