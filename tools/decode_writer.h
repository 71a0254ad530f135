// SPDX-License-Identifier: MIT
#pragma once
// Prints readings in the chosen output form, each computed once by whoever hands it over; only
// the texts that form prints are made.

#include <cstdint>
#include <span>
#include <string>

#include "energy/energy_csv.h"
#include "energy/power_summary.h"
#include "meter/reading.h"
#include "meter/reading_csv.h"
#include "meter/reading_stats.h"
#include "tools/decode_options.h"

// The columns of --csv after the one that says where a row belongs.
std::span<const CsvColumn> DecodeCsvColumns();
// The summary tables of --stats: each channel's count, min, max and mean, then what the
// readings add up to.
void PrintReadingStats(const CReadingStats& stats, const CPowerSummary& power,
                       const EnergyTotals& totals);
// Where the meter's pace puts frame number `frames` (0 the first): a frame and its sync byte,
// 394 bytes, at 1920 bytes a second.
std::int64_t MeterPaceMs(std::int64_t frames);

class CFrameWriter {
  public:
    // With `timeColumn` CSV rows start with the time text given to WriteReading.
    CFrameWriter(const DecodeOptions& options, bool timeColumn);

    // The CSV header comes before the first row, so a stream without frames prints nothing.
    // `monotonicMs` is the reading's time for what the readings add up to.
    void WriteReading(const MeterReading& reading, std::int64_t monotonicMs,
                      const std::string& timeText = std::string());
    // No frame for a status period, or no port: nothing is added up across it.
    void Gap();
    // After the last frame: the summary table of --stats; nothing for the other forms.
    void Finish() const;

  private:
    void WriteRecordLine(const MeterReading& r);
    void WriteDisplay(const MeterReading& r);
    void WriteCsvRow(const MeterReading& r, std::int64_t monotonicMs, const std::string& timeText);

    const DecodeOptions& options_;
    bool timeColumn_;
    long frameNumber_ = 0;
    CReadingStats stats_;
    CPowerSummary power_;
    CEnergyCsvColumns energyColumns_;
    std::string row_;  // the line being written, kept so that each reuses the room of the last
};
