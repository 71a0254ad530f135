// SPDX-License-Identifier: MIT
#pragma once
// A reading in volts and amperes at the meter's own resolution, for tables and charts.

#include <cstdint>
#include <optional>
#include <string>

#include "meter/reading.h"

// count * 10^exponent, kept as integers so that every digit the meter delivered survives.
struct ExactValue {
    std::int64_t count = 0;
    int exponent = 0;

    double ToDouble() const;
    // The same value expressed in the finer step 10^exponent (exponent <= this->exponent).
    std::int64_t CountAt(int finerExponent) const;
};

bool operator<(const ExactValue& a, const ExactValue& b);

// The SI prefix that a run of values reads best in, chosen by the largest magnitude among them:
// milli below one (1.96 mA, not 0.00196 A).
struct SiPrefix {
    int exponent;        // power of ten of the prefixed unit: -3 for milli
    const char* symbol;  // "m", or "" for none
};

const SiPrefix& PrefixFor(double largestMagnitude);

// `value` counted in the prefixed unit, every digit kept: 0.00194 in milli is 1.94.
ExactValue InPrefixedUnit(const ExactValue& value, const SiPrefix& prefix);

// A value as a number with the sign its polarity mark gives it: a steady negative reading ('-') is
// negative, a steady positive one and an alternating one (its RMS) stay as computed. The value
// texts show the mark and the value side by side instead ("-27 mV").
std::int64_t SignedValue(std::int32_t value, char mark);

struct SiReading {
    ExactValue volts;  // signed by its mark, as SignedValue
    char voltageMark = '~';
    std::optional<ExactValue> amperes;  // none when the current range letter has no value
    char currentMark = '~';
};

// The values exactly as the texts read them, signed by their marks: millivolts for the voltage,
// the range's step for the current. Calibration is already in the reading.
SiReading ToSiUnits(const MeterReading& reading);

// Plain decimal with '.', one digit per step: count 200 at 10^-5 gives "0.00200".
std::string FormatExact(const ExactValue& value);
// The same text appended to `out`.
void AppendExact(std::string& out, const ExactValue& value);
