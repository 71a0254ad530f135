// SPDX-License-Identifier: MIT
#pragma once
// The history as a table for a spreadsheet.

#include <QString>

class CTrendHistory;

// time_utc (ISO-8601 with milliseconds), time_local, voltage_V, current_A, marks, range letters
// and input, then power_W or power_VA and the charge and energy so far, one row per reading,
// oldest first. The file gets the whole table or, on any failure, stays as it was
// (files/whole_file.h); returns why it could not be written, empty when it was.
QString ExportTrendCsv(const CTrendHistory& history, const QString& path);
