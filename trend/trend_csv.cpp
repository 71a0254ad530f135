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
#include "trend/trend_history.h"

namespace {

constexpr CsvColumn kColumns[] = {
    CsvColumn::kVolts,       CsvColumn::kAmperes,      CsvColumn::kVoltageMark,
    CsvColumn::kCurrentMark, CsvColumn::kVoltageRange, CsvColumn::kCurrentRange,
    CsvColumn::kInput,
};

}  // namespace

QString ExportTrendCsv(const CTrendHistory& history, const QString& path) {
    std::string table = "time_utc,time_local";
    AppendCsvHeader(table, kColumns);
    CEnergyCsvColumns::AppendHeader(table);
    table += '\n';
    CEnergyCsvColumns energy;
    for (std::size_t i = 0; i < history.Size(); ++i) {
        const TrendSample& sample = history.At(i);
        table += FormatUtc(
            std::chrono::system_clock::time_point(std::chrono::milliseconds(sample.timeMs)));
        table += ',';
        table += QDateTime::fromMSecsSinceEpoch(sample.timeMs)
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                     .toStdString();
        AppendCsvFields(table, sample.reading, kColumns);
        energy.AppendFields(table, sample.monotonicMs, sample.reading);
        table += '\n';
    }
    std::string reason;
    if (!WriteWholeFile(QFile::encodeName(path).toStdString(), table, reason)) {
        return QString::fromLocal8Bit(reason.c_str());
    }
    return {};
}
