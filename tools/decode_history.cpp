// SPDX-License-Identifier: MIT
#include "tools/decode_history.h"

#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cli/usage_text.h"
#include "history/history_store.h"
#include "history/history_time.h"
#include "meter/reading_csv.h"
#include "meter/reading_stats.h"
#include "meter/reading_text.h"
#include "tools/decode_output.h"
#include "tools/decode_writer.h"

namespace {

constexpr const char* kDecoderName = "tolvexusb-decode";
// Meter ids are 1 to 63.
constexpr std::size_t kMeterSlots = 64;
// Readings per transaction of an import.
constexpr std::size_t kImportBatch = 8192;
// Output handed to stdio in pieces this large.
constexpr std::size_t kOutputChunk = 1 << 16;

void SayStoreFault(const std::string& complaint) {
    std::fputs(ComplaintText(kDecoderName, complaint).c_str(), stderr);
}

// The two time columns of a row; the seconds' text is made once per second.
class CTimeColumns {
  public:
    void Append(std::string& row, std::int64_t utcMs) {
        const std::int64_t second = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
        if (second != second_ || utc_.empty()) {
            second_ = second;
            utc_.clear();
            local_.clear();
            AppendUtcIso(utc_, second * 1000);
            AppendLocalTime(local_, second * 1000);
            utc_.resize(utc_.size() - 4);  // "000Z"
            local_.resize(local_.size() - 3);
        }
        const int millis = static_cast<int>(utcMs - second * 1000);
        const char digits[3] = {static_cast<char>('0' + millis / 100),
                                static_cast<char>('0' + millis / 10 % 10),
                                static_cast<char>('0' + millis % 10)};
        row += utc_;
        row.append(digits, 3);
        row += "Z,";
        row += local_;
        row.append(digits, 3);
    }

  private:
    std::int64_t second_ = 0;
    std::string utc_;    // "2027-01-02T15:19:00."
    std::string local_;  // "2027-01-02 16:19:00."
};

void AppendCsvText(std::string& row, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char c : text) {
        row += c;
        if (c == '"') {
            row += '"';
        }
    }
    row += '"';
}

// The ids of the meters that `name` names by name or device; all of them for an empty name.
bool SelectMeters(CHistoryStore& store, const std::string& name, std::set<int>& ids,
                  std::vector<StoredMeter>& meters) {
    meters = store.Meters();
    for (const StoredMeter& meter : meters) {
        if (name.empty() || meter.name == name || meter.device == name) {
            ids.insert(meter.id);
        }
    }
    return !ids.empty() || name.empty();
}

EnergyTotals SumOfTotals(const std::vector<CPowerSummary>& meters) {
    EnergyTotals sum;
    for (const CPowerSummary& meter : meters) {
        const EnergyTotals& totals = meter.Totals();
        sum.chargeAh += totals.chargeAh;
        sum.energyWh += totals.energyWh;
        sum.energyVAh += totals.energyVAh;
        sum.runMs += totals.runMs;
        sum.readings += totals.readings;
    }
    return sum;
}

std::string MeterList(const std::vector<StoredMeter>& meters) {
    std::string list;
    for (const StoredMeter& meter : meters) {
        list += (list.empty() ? "" : ", ") + meter.name + " (" + meter.device + ")";
    }
    return list.empty() ? "none" : list;
}

}  // namespace

int DecodeHistory(const DecodeOptions& options) {
    CHistoryStore store;
    const StoreStatus opened = store.Open(options.historyPath, CHistoryStore::Mode::kRead);
    if (!store.IsOpen()) {
        SayStoreFault(opened.message);
        return 2;
    }
    std::set<int> ids;
    std::vector<StoredMeter> meters;
    if (!SelectMeters(store, options.meterName, ids, meters)) {
        SayStoreFault("no meter named " + options.meterName + " in " + options.historyPath +
                      "; its meters: " + MeterList(meters));
        return 2;
    }
    std::vector<std::string> names(kMeterSlots);
    for (const StoredMeter& meter : meters) {
        names[static_cast<std::size_t>(meter.id)] = meter.name;
    }
    const int onlyMeter = ids.size() == 1 ? *ids.begin() : 0;

    CStandardOutput output;
    CReadingStats stats;
    // Each meter's readings add up on their own; the totals are the sum over the meters.
    CPowerSummary power;
    std::vector<CPowerSummary> meterPower(kMeterSlots);
    std::vector<CEnergyCsvColumns> energyColumns(kMeterSlots);
    CTimeColumns times;
    std::string out;
    const auto csvColumns = DecodeCsvColumns();
    if (options.output == DecodeOutput::kCsv) {
        out = "time_utc,time_local,meter";
        AppendCsvHeader(out, csvColumns);
        CEnergyCsvColumns::AppendHeader(out);
        out += ",calibrated\n";
    }
    const auto visit = [&](const StoredReading& row) {
        if (onlyMeter == 0 && ids.count(row.meter) == 0) {
            return true;
        }
        const MeterReading& r = row.reading;
        switch (options.output) {
            case DecodeOutput::kCsv:
                times.Append(out, row.utcMs);
                out += ',';
                AppendCsvText(out, names[static_cast<std::size_t>(row.meter)]);
                AppendCsvFields(out, r, csvColumns);
                energyColumns[static_cast<std::size_t>(row.meter)].AppendFields(out, row.timeMs, r);
                out += row.calibrated ? ",1\n" : ",0\n";
                break;
            case DecodeOutput::kStats:
                stats.Add(r);
                power.Add(row.timeMs, r);
                meterPower[static_cast<std::size_t>(row.meter)].Add(row.timeMs, r);
                break;
            case DecodeOutput::kDisplay:
                out += FormatRanges(r.voltageLetter, r.currentLetter) + '\t' +
                       FormatDisplay(r.voltageMark, FormatVoltage(r.voltage, options.separator)) +
                       '\t' + FormatDisplay(r.currentMark, CurrentValueText(r, options.separator)) +
                       '\t' + (r.highCurrent ? "high" : "low") + '\n';
                break;
            case DecodeOutput::kRecordLines:
            case DecodeOutput::kPlot:
                AppendRecordLine(out, r.voltageMark, FormatVoltage(r.voltage, options.separator),
                                 r.currentMark, CurrentValueText(r, options.separator));
                break;
        }
        if (out.size() >= kOutputChunk) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
            return output.Intact();
        }
        return true;
    };
    const StoreStatus read = store.ReadReadings(
        onlyMeter, options.sinceMs.value_or(0),
        options.untilMs.value_or(std::numeric_limits<std::int64_t>::max()), visit);
    if (!read.ok()) {
        SayStoreFault(read.message);
        return 2;
    }
    if (output.Intact()) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (options.output == DecodeOutput::kStats) {
            PrintReadingStats(stats, power, SumOfTotals(meterPower));
        }
    }
    return output.Flush() ? 0 : output.FailureStatus();
}

int ImportCapture(const DecodeOptions& options, const CalibrationTable& calibration,
                  const FrameSource& source) {
    CHistoryStore store;
    const StoreStatus opened = store.Open(options.historyPath);
    if (!store.IsOpen()) {
        SayStoreFault(opened.message);
        return 1;
    }
    if (!opened.ok()) {
        SayStoreFault(
            opened.message);  // a damaged store kept aside; the import goes into a fresh one
    }
    std::vector<HistoryBatch> batches(1);
    HistoryBatch& batch = batches.front();
    batch.meter = {options.meterName.empty() ? "import" : options.meterName,
                   options.inputPath == "-" ? "standard input" : options.inputPath};
    batch.readings.reserve(kImportBatch);
    const std::int64_t start = *options.startMs;
    std::int64_t frames = 0;
    StoreStatus written;
    const auto flush = [&] {
        if (written.ok() && !batch.readings.empty()) {
            written = store.Write(batches);
        }
        batch.readings.clear();
    };
    const int status = source([&](const Frame& frame) {
        // The meter's pace: the first frame at --start, each next one 394 bytes later.
        const std::int64_t at = start + MeterPaceMs(frames++);
        batch.readings.push_back({at, at, ComputeReading(frame, calibration), calibration.valid});
        if (batch.readings.size() == kImportBatch) {
            flush();
        }
    });
    flush();
    if (!written.ok()) {
        SayStoreFault(written.message);
        return 1;
    }
    return status;
}
