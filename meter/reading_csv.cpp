// SPDX-License-Identifier: MIT
#include "meter/reading_csv.h"

#include <charconv>
#include <iterator>

#include "meter/reading_si.h"

namespace {

// Appends a reading to a CSV row as the columns the caller picks, and the matching names to a
// header. Both walk the caller's column list and look up one table, which holds each column's name
// and the function that writes its value, so the same list must be passed to both for names and
// values to line up. Each column brings its own leading comma, so the text already in the string
// becomes the first field.
void AppendLetter(std::string& row, char c) {
    if (c == '"') {
        row += "\"\"\"\"";
    } else if (c == ',' || c == '\n' || c == '\r') {
        row += '"';
        row += c;
        row += '"';
    } else {
        row += c;
    }
}

void AppendNumber(std::string& row, std::int64_t value) {
    char digits[20];
    row.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

// Holds references only, so it must not outlive the reading and the SI values it was built from.
struct Field {
    const MeterReading& reading;
    const SiReading& si;
    const CurrentRange* range;  // null without a current value
};

struct ColumnRow {
    CsvColumn column;
    const char* name;
    void (*append)(std::string& row, const Field& f);
};

// In the order of CsvColumn.
constexpr ColumnRow kColumns[] = {
    {CsvColumn::kVoltageRange, "voltage_range",
     [](std::string& row, const Field& f) { AppendLetter(row, f.reading.voltageLetter); }},
    {CsvColumn::kCurrentRange, "current_range",
     [](std::string& row, const Field& f) { AppendLetter(row, f.reading.currentLetter); }},
    {CsvColumn::kVoltageMillivolts, "voltage_mV",
     [](std::string& row, const Field& f) { AppendNumber(row, f.si.volts.count); }},
    {CsvColumn::kVoltageMark, "voltage_mark",
     [](std::string& row, const Field& f) { row += f.reading.voltageMark; }},
    {CsvColumn::kCurrent, "current",
     [](std::string& row, const Field& f) {
         if (f.si.amperes) {
             AppendNumber(row, f.si.amperes->count);
         }
     }},
    {CsvColumn::kCurrentUnit, "current_unit",
     [](std::string& row, const Field& f) {
         if (f.range != nullptr) {
             row += f.reading.highCurrent ? f.range->unitHighInput : f.range->unitLowInput;
         }
     }},
    {CsvColumn::kCurrentMark, "current_mark",
     [](std::string& row, const Field& f) { row += f.reading.currentMark; }},
    {CsvColumn::kInput, "input",
     [](std::string& row, const Field& f) { row += f.reading.highCurrent ? "high" : "low"; }},
    {CsvColumn::kVolts, "voltage_V",
     [](std::string& row, const Field& f) { AppendExact(row, f.si.volts); }},
    {CsvColumn::kAmperes, "current_A",
     [](std::string& row, const Field& f) {
         if (f.si.amperes) {
             AppendExact(row, *f.si.amperes);
         }
     }},
};

// The enum value is the array index and is not checked, so a new CsvColumn needs its row at the
// same position in kColumns.
const ColumnRow& RowOf(CsvColumn column) {
    return kColumns[static_cast<int>(column)];
}

}  // namespace

void AppendCsvHeader(std::string& header, std::span<const CsvColumn> columns) {
    for (const CsvColumn column : columns) {
        header += ',';
        header += RowOf(column).name;
    }
}

void AppendCsvFields(std::string& row, const MeterReading& reading,
                     std::span<const CsvColumn> columns) {
    const SiReading si = ToSiUnits(reading);
    // The range is looked up once per row and shared by the current and unit columns.
    const Field field{reading, si, FindCurrentRange(reading.currentLetter)};
    for (const CsvColumn column : columns) {
        row += ',';
        RowOf(column).append(row, field);
    }
}
