// SPDX-License-Identifier: MIT
#include "trend/trend_csv.h"

#include <QDateTime>
#include <QFile>
#include <string>

#include "files/whole_file.h"
#include "meter/csv_field.h"
#include "meter/reading_si.h"
#include "trend/trend_history.h"

namespace {

constexpr char kHeader[] =
    "time,voltage_V,current_A,voltage_mark,current_mark,voltage_range,current_range,input\n";

}  // namespace

QString ExportTrendCsv(const CTrendHistory& history, const QString& path) {
    std::string table = kHeader;
    std::string row;
    for (std::size_t i = 0; i < history.Size(); ++i) {
        const TrendSample& sample = history.At(i);
        const MeterReading& r = sample.reading;
        const SiReading si = ToSiUnits(r);
        row = QDateTime::fromMSecsSinceEpoch(sample.timeMs)
                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                  .toStdString();
        row += ',' + FormatExact(si.volts) + ',' + (si.amperes ? FormatExact(*si.amperes) : "");
        row += ',';
        row += r.voltageMark;
        row += ',';
        row += r.currentMark;
        row += ',' + CsvLetterField(r.voltageLetter) + ',' + CsvLetterField(r.currentLetter);
        row += r.highCurrent ? ",high\n" : ",low\n";
        table += row;
    }
    std::string reason;
    if (!WriteWholeFile(QFile::encodeName(path).toStdString(), table, reason)) {
        return QString::fromLocal8Bit(reason.c_str());
    }
    return {};
}
