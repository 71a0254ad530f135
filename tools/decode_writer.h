// SPDX-License-Identifier: MIT
#pragma once
// Prints readings in the chosen output form, each computed once by whoever hands it over; only
// the texts that form prints are made.

#include <span>
#include <string>

#include "meter/reading.h"
#include "meter/reading_csv.h"
#include "meter/reading_stats.h"
#include "tools/decode_options.h"

// The columns of --csv after the one that says where a row belongs.
std::span<const CsvColumn> DecodeCsvColumns();
// The summary table of --stats.
void PrintReadingStats(const CReadingStats& stats);

class CFrameWriter {
  public:
    // With `timeColumn` CSV rows start with the time text given to WriteReading.
    CFrameWriter(const DecodeOptions& options, bool timeColumn);

    // The CSV header comes before the first row, so a stream without frames prints nothing.
    void WriteReading(const MeterReading& reading, const std::string& timeText = std::string());
    // After the last frame: the summary table of --stats; nothing for the other forms.
    void Finish() const;

  private:
    void WriteRecordLine(const MeterReading& r);
    void WriteDisplay(const MeterReading& r);
    void WriteCsvRow(const MeterReading& r, const std::string& timeText);

    const DecodeOptions& options_;
    bool timeColumn_;
    long frameNumber_ = 0;
    CReadingStats stats_;
    std::string row_;  // the line being written, kept so that each reuses the room of the last
};
