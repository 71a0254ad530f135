// SPDX-License-Identifier: MIT
#pragma once
// Count, smallest, largest and mean of a stream of readings, in volts and amperes at the meter's
// own resolution: the trend window's summary and tolvexusb-decode --stats.

#include "meter/reading.h"
#include "meter/value_stats.h"

class CReadingStats {
  public:
    // A reading without a current value counts for the voltage only.
    void Add(const MeterReading& reading);
    void Reset() { *this = CReadingStats(); }

    const CValueStats& Voltage() const { return voltage_; }
    const CValueStats& Current() const { return current_; }

  private:
    CValueStats voltage_;
    CValueStats current_;
};
