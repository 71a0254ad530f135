// SPDX-License-Identifier: MIT
#pragma once
// The history as a table for a spreadsheet.

#include <QString>

class CTrendHistory;

// time (local, milliseconds), voltage_V, current_A, marks, range letters and input, one row per
// reading, oldest first. Returns false when the file cannot be written.
bool ExportTrendCsv(const CTrendHistory& history, const QString& path);
