// SPDX-License-Identifier: MIT
#include "meter/reading_stats.h"

#include "meter/reading_si.h"

// Feeds each reading's volts, and its amperes when present, to separate running statistics.
void CReadingStats::Add(const MeterReading& reading) {
    const SiReading si = ToSiUnits(reading);
    voltage_.Add(si.volts);
    if (si.amperes) {
        current_.Add(*si.amperes);
    }
}
