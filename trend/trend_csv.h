// SPDX-License-Identifier: MIT
#pragma once
// The history as a table for a spreadsheet.

#include <QString>

class CTrendHistory;

// time (local, milliseconds), voltage_V, current_A, marks, range letters and input, one row per
// reading, oldest first. The file gets the whole table or, on any failure, stays as it was
// (files/whole_file.h); returns why it could not be written, empty when it was.
QString ExportTrendCsv(const CTrendHistory& history, const QString& path);
