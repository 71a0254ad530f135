// SPDX-License-Identifier: MIT
#pragma once
// The history as a table for a spreadsheet.

#include <QString>
#include <cstdint>
#include <limits>

class CStoreTraces;
class CTrendHistory;

// time_utc (ISO-8601 with milliseconds), time_local, voltage_V, current_A, marks, range letters
// and input, then power_W or power_VA and the charge and energy so far, one row per reading,
// oldest first. The file gets the whole table or, on any failure, stays as it was
// (files/whole_file.h); returns why it could not be written, empty when it was.
// Only the readings stamped from `beginMs` to `endMs` (wall times).
QString ExportTrendCsv(const CTrendHistory& history, const QString& path,
                       std::int64_t beginMs = std::numeric_limits<std::int64_t>::min(),
                       std::int64_t endMs = std::numeric_limits<std::int64_t>::max());
// The same table of the store's readings from `beginMs` to `endMs` (its times), each row stamped
// as the store has it.
QString ExportStoreCsv(CStoreTraces& store, std::int64_t beginMs, std::int64_t endMs,
                       const QString& path);
