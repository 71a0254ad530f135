// SPDX-License-Identifier: MIT
#include "trend/trend_csv.h"

#include <QDateTime>
#include <QSaveFile>
#include <string>

#include "meter/csv_field.h"
#include "meter/reading_si.h"
#include "trend/trend_history.h"

namespace {

constexpr char kHeader[] =
    "time,voltage_V,current_A,voltage_mark,current_mark,voltage_range,current_range,input\n";

}  // namespace

bool ExportTrendCsv(const CTrendHistory& history, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(kHeader);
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
        file.write(row.data(), static_cast<qint64>(row.size()));
    }
    return file.commit();
}
