// SPDX-License-Identifier: MIT
#include "trend/trend_csv.h"

#include <QDateTime>
#include <QFile>
#include <string>

#include "files/whole_file.h"
#include "meter/reading_csv.h"
#include "trend/trend_history.h"

namespace {

// Builds the whole table in memory, then hands it to WriteWholeFile in one call. This one list
// drives both the header and each row, so titles and fields stay in step.
constexpr CsvColumn kColumns[] = {
    CsvColumn::kVolts,       CsvColumn::kAmperes,      CsvColumn::kVoltageMark,
    CsvColumn::kCurrentMark, CsvColumn::kVoltageRange, CsvColumn::kCurrentRange,
    CsvColumn::kInput,
};

}  // namespace

QString ExportTrendCsv(const CTrendHistory& history, const QString& path) {
    std::string table = "time";
    AppendCsvHeader(table, kColumns);
    table += '\n';
    // An empty history skips the loop and still writes the header line.
    for (std::size_t i = 0; i < history.Size(); ++i) {
        const TrendSample& sample = history.At(i);
        table += QDateTime::fromMSecsSinceEpoch(sample.timeMs)
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                     .toStdString();
        AppendCsvFields(table, sample.reading, kColumns);
        table += '\n';
    }
    std::string reason;
    // The path goes out in the system's file name encoding; the reason comes back as local 8-bit
    // text.
    if (!WriteWholeFile(QFile::encodeName(path).toStdString(), table, reason)) {
        return QString::fromLocal8Bit(reason.c_str());
    }
    return {};
}
