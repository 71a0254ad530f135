// SPDX-License-Identifier: MIT
#pragma once
// The power, charge and energy columns of a table of readings: each row's power in the column of
// its kind (power_W where both channels are steady, power_VA where either alternates, the other
// left empty), then the charge and energy added up from the table's first row to this one, never
// across a gap. '.' is the decimal point, as a CSV needs.

#include <cstdint>
#include <string>

#include "energy/power_summary.h"
#include "meter/reading.h"

class CEnergyCsvColumns {
  public:
    // For each column a comma and its name.
    static void AppendHeader(std::string& header);

    // For each column a comma and the field of `reading`, taken at `monotonicMs`.
    void AppendFields(std::string& row, std::int64_t monotonicMs, const MeterReading& reading);
    // The next row starts a new run: nothing is added between the two.
    void Gap() { summary_.Gap(); }
    const CPowerSummary& Summary() const { return summary_; }

  private:
    CPowerSummary summary_;
};

// `value` with up to ten significant digits and '.', whatever the locale.
void AppendDecimal(std::string& out, double value);
