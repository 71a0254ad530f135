// SPDX-License-Identifier: MIT
#include "trend/trend_csv.h"

#include <QDateTime>
#include <QFile>
#include <chrono>
#include <string>

#include "energy/energy_csv.h"
#include "files/whole_file.h"
#include "meter/reading_csv.h"
#include "sinks/utc_text.h"
#include "trend/store_traces.h"
#include "trend/trend_history.h"

namespace {

// Builds the whole table in memory, then hands it to WriteWholeFile in one call. This one list
// drives both the header and each row, so titles and fields stay in step.
constexpr CsvColumn kColumns[] = {
    CsvColumn::kVolts,       CsvColumn::kAmperes,      CsvColumn::kVoltageMark,
    CsvColumn::kCurrentMark, CsvColumn::kVoltageRange, CsvColumn::kCurrentRange,
    CsvColumn::kInput,
};

// The rows of one table: its header on construction, one row per reading.
class CCsvTable {
  public:
    CCsvTable() {
        text_ = "time_utc,time_local";
        AppendCsvHeader(text_, kColumns);
        CEnergyCsvColumns::AppendHeader(text_);
        text_ += '\n';
    }

    // Stamped `wallMs`, at `timeMs` for what the readings add up to.
    void Add(std::int64_t wallMs, std::int64_t timeMs, const MeterReading& reading) {
        text_ +=
            FormatUtc(std::chrono::system_clock::time_point(std::chrono::milliseconds(wallMs)));
        text_ += ',';
        text_ += QDateTime::fromMSecsSinceEpoch(wallMs)
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                     .toStdString();
        AppendCsvFields(text_, reading, kColumns);
        energy_.AppendFields(text_, timeMs, reading);
        text_ += '\n';
    }

    // The whole table or nothing; why not, empty when written.
    QString Write(const QString& path) const {
        std::string reason;
        if (!WriteWholeFile(QFile::encodeName(path).toStdString(), text_, reason)) {
            return QString::fromLocal8Bit(reason.c_str());
        }
        return {};
    }

  private:
    std::string text_;
    CEnergyCsvColumns energy_;
};

}  // namespace

QString ExportTrendCsv(const CTrendHistory& history, const QString& path, std::int64_t beginMs,
                       std::int64_t endMs) {
    CCsvTable table;
    for (std::size_t i = 0; i < history.Size(); ++i) {
        const TrendSample& sample = history.At(i);
        if (sample.timeMs >= beginMs && sample.timeMs <= endMs) {
            table.Add(sample.timeMs, sample.monotonicMs, sample.reading);
        }
    }
    return table.Write(path);
}

QString ExportStoreCsv(CStoreTraces& store, std::int64_t beginMs, std::int64_t endMs,
                       const QString& path) {
    CCsvTable table;
    const StoreStatus read = store.Readings(beginMs, endMs, [&](const StoredReading& row) {
        table.Add(row.utcMs, row.timeMs, row.reading);
        return true;
    });
    if (!read.ok()) {
        return QString::fromStdString(read.message);
    }
    return table.Write(path);
}
