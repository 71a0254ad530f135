// SPDX-License-Identifier: MIT
#include "tools/decode_writer.h"

#include <charconv>
#include <cstdio>
#include <iterator>

#include "meter/reading_csv.h"
#include "meter/reading_si.h"
#include "meter/reading_text.h"

namespace {

// Turns frames into text on standard output. WriteFrame counts each frame, computes its reading
// and passes it to the form chosen in the options; for --stats it only gathers values, and Finish
// prints them, so Finish has to follow the last frame. Failed writes are not looked at here: the
// callers ask CStandardOutput.
constexpr CsvColumn kCsvColumns[] = {
    CsvColumn::kVoltageRange, CsvColumn::kCurrentRange, CsvColumn::kVoltageMillivolts,
    CsvColumn::kVoltageMark,  CsvColumn::kCurrent,      CsvColumn::kCurrentUnit,
    CsvColumn::kCurrentMark,  CsvColumn::kInput,        CsvColumn::kVolts,
    CsvColumn::kAmperes,
};

const char* InputText(const MeterReading& r) {
    return r.highCurrent ? "high" : "low";
}

constexpr std::int64_t kFrameBytes = kFrameSize + 1;
constexpr std::int64_t kBytesPerSecond = 1920;

void PrintStatsRow(const char* channel, const CValueStats& stats) {
    // A missing value becomes an empty field, so the row keeps its five columns.
    const auto text = [](const std::optional<ExactValue>& v) {
        return v ? FormatExact(*v) : std::string();
    };
    std::printf("%s\t%lld\t%s\t%s\t%s\n", channel, static_cast<long long>(stats.Count()),
                text(stats.Min()).c_str(), text(stats.Max()).c_str(), text(stats.Mean()).c_str());
}

}  // namespace

std::span<const CsvColumn> DecodeCsvColumns() {
    return kCsvColumns;
}

void PrintReadingStats(const CReadingStats& stats, const CPowerSummary& power,
                       const EnergyTotals& totals) {
    std::fputs("channel\tcount\tmin\tmax\tmean\n", stdout);
    PrintStatsRow("voltage_V", stats.Voltage());
    PrintStatsRow("current_A", stats.Current());
    PrintStatsRow("power_W", power.Of(PowerKind::kWatts));
    PrintStatsRow("power_VA", power.Of(PowerKind::kVoltAmperes));
    const struct {
        const char* name;
        double value;
    } rows[] = {{"run_time_s", static_cast<double>(totals.runMs) / 1000.0},
                {"charge_Ah", totals.chargeAh},
                {"energy_Wh", totals.energyWh},
                {"energy_VAh", totals.energyVAh}};
    std::string table = "\ntotal\tvalue\n";
    for (const auto& row : rows) {
        table += row.name;
        table += '\t';
        AppendDecimal(table, row.value);
        table += '\n';
    }
    std::fputs(table.c_str(), stdout);
}

std::int64_t MeterPaceMs(std::int64_t frames) {
    return frames * kFrameBytes * 1000 / kBytesPerSecond;
}

CFrameWriter::CFrameWriter(const DecodeOptions& options, bool timeColumn)
    : options_(options), timeColumn_(timeColumn) {}

void CFrameWriter::WriteReading(const MeterReading& r, std::int64_t monotonicMs,
                                const std::string& timeText) {
    ++frameNumber_;
    switch (options_.output) {
        case DecodeOutput::kStats:
            stats_.Add(r);
            power_.Add(monotonicMs, r);
            break;
        case DecodeOutput::kCsv:
            WriteCsvRow(r, monotonicMs, timeText);
            break;
        case DecodeOutput::kDisplay:
            WriteDisplay(r);
            break;
        case DecodeOutput::kRecordLines:
            WriteRecordLine(r);
            break;
        case DecodeOutput::kPlot:  // drawn from the whole input, not written a frame at a time
            break;
    }
}

void CFrameWriter::WriteRecordLine(const MeterReading& r) {
    row_.clear();
    AppendRecordLine(row_, r.voltageMark, FormatVoltage(r.voltage, options_.separator),
                     r.currentMark, CurrentValueText(r, options_.separator));
    std::fwrite(row_.data(), 1, row_.size(), stdout);
}

void CFrameWriter::WriteDisplay(const MeterReading& r) {
    std::printf("%s\t%s\t%s\t%s\n", FormatRanges(r.voltageLetter, r.currentLetter).c_str(),
                FormatDisplay(r.voltageMark, FormatVoltage(r.voltage, options_.separator)).c_str(),
                FormatDisplay(r.currentMark, CurrentValueText(r, options_.separator)).c_str(),
                InputText(r));
}

void CFrameWriter::Gap() {
    power_.Gap();
    energyColumns_.Gap();
}

void CFrameWriter::WriteCsvRow(const MeterReading& r, std::int64_t monotonicMs,
                               const std::string& timeText) {
    row_.clear();
    if (frameNumber_ == 1) {
        row_ = timeColumn_ ? "time,frame" : "frame";
        AppendCsvHeader(row_, kCsvColumns);
        CEnergyCsvColumns::AppendHeader(row_);
        row_ += '\n';
    }
    if (timeColumn_) {
        row_ += timeText;
        row_ += ',';
    }
    char number[24];
    row_.append(number, std::to_chars(std::begin(number), std::end(number), frameNumber_).ptr);
    AppendCsvFields(row_, r, kCsvColumns);
    energyColumns_.AppendFields(row_, monotonicMs, r);
    row_ += '\n';
    std::fwrite(row_.data(), 1, row_.size(), stdout);
}

void CFrameWriter::Finish() const {
    if (options_.output != DecodeOutput::kStats) {
        return;
    }
    PrintReadingStats(stats_, power_, power_.Totals());
}
