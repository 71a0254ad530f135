// SPDX-License-Identifier: MIT
#include "tools/decode_writer.h"

#include <charconv>
#include <cstdio>
#include <iterator>

#include "meter/reading_csv.h"
#include "meter/reading_si.h"
#include "meter/reading_text.h"

namespace {

constexpr CsvColumn kCsvColumns[] = {
    CsvColumn::kVoltageRange, CsvColumn::kCurrentRange, CsvColumn::kVoltageMillivolts,
    CsvColumn::kVoltageMark,  CsvColumn::kCurrent,      CsvColumn::kCurrentUnit,
    CsvColumn::kCurrentMark,  CsvColumn::kInput,        CsvColumn::kVolts,
    CsvColumn::kAmperes,
};

const char* InputText(const MeterReading& r) {
    return r.highCurrent ? "high" : "low";
}

void PrintStatsRow(const char* channel, const CValueStats& stats) {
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

void PrintReadingStats(const CReadingStats& stats) {
    std::fputs("channel\tcount\tmin\tmax\tmean\n", stdout);
    PrintStatsRow("voltage_V", stats.Voltage());
    PrintStatsRow("current_A", stats.Current());
}

CFrameWriter::CFrameWriter(const DecodeOptions& options, bool timeColumn)
    : options_(options), timeColumn_(timeColumn) {}

void CFrameWriter::WriteReading(const MeterReading& r, const std::string& timeText) {
    ++frameNumber_;
    switch (options_.output) {
        case DecodeOutput::kStats:
            stats_.Add(r);
            break;
        case DecodeOutput::kCsv:
            WriteCsvRow(r, timeText);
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

void CFrameWriter::WriteCsvRow(const MeterReading& r, const std::string& timeText) {
    row_.clear();
    if (frameNumber_ == 1) {
        row_ = timeColumn_ ? "time,frame" : "frame";
        AppendCsvHeader(row_, kCsvColumns);
        row_ += '\n';
    }
    if (timeColumn_) {
        row_ += timeText;
        row_ += ',';
    }
    char number[24];
    row_.append(number, std::to_chars(std::begin(number), std::end(number), frameNumber_).ptr);
    AppendCsvFields(row_, r, kCsvColumns);
    row_ += '\n';
    std::fwrite(row_.data(), 1, row_.size(), stdout);
}

void CFrameWriter::Finish() const {
    if (options_.output != DecodeOutput::kStats) {
        return;
    }
    PrintReadingStats(stats_);
}
