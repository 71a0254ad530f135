// SPDX-License-Identifier: MIT
#include "tools/decode_writer.h"

#include <cstdio>

#include "meter/csv_field.h"
#include "meter/reading_si.h"
#include "meter/reading_text.h"

namespace {

constexpr const char* kCsvHeader =
    "frame,voltage_range,current_range,voltage_mV,voltage_mark,current,current_unit,"
    "current_mark,input,voltage_V,current_A\n";

void PrintStatsRow(const char* channel, const CValueStats& stats) {
    const auto text = [](const std::optional<ExactValue>& v) {
        return v ? FormatExact(*v) : std::string();
    };
    std::printf("%s\t%lld\t%s\t%s\t%s\n", channel, static_cast<long long>(stats.Count()),
                text(stats.Min()).c_str(), text(stats.Max()).c_str(), text(stats.Mean()).c_str());
}

}  // namespace

CFrameWriter::CFrameWriter(const DecodeOptions& options, const CalibrationTable& calibration,
                           bool timeColumn)
    : options_(options), calibration_(calibration), timeColumn_(timeColumn) {}

void CFrameWriter::WriteFrame(const Frame& frame, const std::string& timeText) {
    ++frameNumber_;
    const MeterReading r = ComputeReading(frame, calibration_);
    const char* input = r.highCurrent ? "high" : "low";
    if (options_.output == DecodeOutput::kStats) {
        const SiReading si = ToSiUnits(r);
        voltageStats_.Add(si.volts);
        if (si.amperes) {
            currentStats_.Add(*si.amperes);
        }
        return;
    }
    if (options_.output == DecodeOutput::kCsv) {
        if (frameNumber_ == 1) {
            std::fputs(timeColumn_ ? "time," : "", stdout);
            std::fputs(kCsvHeader, stdout);
        }
        WriteCsvRow(r, input, timeText);
        return;
    }
    const ReadingTexts texts = BuildReadingTexts(r, options_.separator);
    if (options_.output == DecodeOutput::kDisplay) {
        std::printf("%s\t%s\t%s\t%s\n", texts.ranges.c_str(), texts.voltageDisplay.c_str(),
                    texts.currentDisplay.c_str(), input);
    } else {
        std::fwrite(texts.recordLine.data(), 1, texts.recordLine.size(), stdout);
    }
}

void CFrameWriter::WriteCsvRow(const MeterReading& r, const char* input,
                               const std::string& timeText) const {
    std::string current;
    std::string unit;
    if (const CurrentRange* range = FindCurrentRange(r.currentLetter)) {
        current = std::to_string(r.current);
        unit = r.highCurrent ? range->unitHighInput : range->unitLowInput;
    }
    if (timeColumn_) {
        std::fputs(timeText.c_str(), stdout);
        std::fputc(',', stdout);
    }
    const SiReading si = ToSiUnits(r);
    std::printf("%ld,%s,%s,%d,%c,%s,%s,%c,%s,%s,%s\n", frameNumber_,
                CsvLetterField(r.voltageLetter).c_str(), CsvLetterField(r.currentLetter).c_str(),
                r.voltage, r.voltageMark, current.c_str(), unit.c_str(), r.currentMark, input,
                FormatExact(si.volts).c_str(), si.amperes ? FormatExact(*si.amperes).c_str() : "");
}

void CFrameWriter::Finish() const {
    if (options_.output != DecodeOutput::kStats) {
        return;
    }
    std::fputs("channel\tcount\tmin\tmax\tmean\n", stdout);
    PrintStatsRow("voltage_V", voltageStats_);
    PrintStatsRow("current_A", currentStats_);
}
