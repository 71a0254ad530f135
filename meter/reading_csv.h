// SPDX-License-Identifier: MIT
#pragma once
// A reading as fields of a CSV row. Each table of readings (tolvexusb-decode --csv, the trend
// window's Export CSV) picks its columns from one list and has its rows made by one formatter;
// the column that says where a row belongs (frame number, time) is the table's own, and comes
// first. Every number carries the sign of its polarity mark (meter/reading_si.h).

#include <span>
#include <string>

#include "meter/reading.h"

enum class CsvColumn {
    kVoltageRange,
    kCurrentRange,
    kVoltageMillivolts,
    kVoltageMark,
    kCurrent,      // the reading's count, in the unit of the next column
    kCurrentUnit,  // "0.01 mA" and so on
    kCurrentMark,
    kInput,    // "high" or "low"
    kVolts,    // every digit of the range's step, '.' as decimal point
    kAmperes,  // likewise; empty without a current value
};

// For each column a comma and its name.
void AppendCsvHeader(std::string& header, std::span<const CsvColumn> columns);
// For each column a comma and the reading's field; range letters are raw frame bytes and are
// quoted where they would break the row.
void AppendCsvFields(std::string& row, const MeterReading& reading,
                     std::span<const CsvColumn> columns);
