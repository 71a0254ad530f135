// SPDX-License-Identifier: MIT
#pragma once
// How each value text is made from an integer reading: one table per channel, read by one
// fixed-point formatter. Every power of ten is an exponent relative to the volt or the ampere,
// so the size of a reading's count and of the last digit shown follow from a row.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

struct ValueUnit {
    std::string_view text;  // appended after the number, with its leading blank
    int exponent;           // power of ten of the unit relative to the volt or the ampere
};

inline constexpr ValueUnit kMillivolt{" mV", -3};
inline constexpr ValueUnit kVolt{" V", 0};
inline constexpr ValueUnit kMilliampere{" mA", -3};
inline constexpr ValueUnit kAmpere{" A", 0};

// The reading is divided by 10^divisorExponent (truncating) and the quotient is shown with
// `decimals` digits after the separator, followed by the unit.
struct ValueFormat {
    int divisorExponent;
    int decimals;
    ValueUnit unit;
};

// Power of ten, relative to the volt or the ampere, of one step of the last digit shown.
constexpr int ShownStepExponent(const ValueFormat& f) {
    return f.unit.exponent - f.decimals;
}

// Power of ten, relative to the volt or the ampere, of one count of the reading.
constexpr int CountExponent(const ValueFormat& f) {
    return ShownStepExponent(f) - f.divisorExponent;
}

// Voltage texts depend on the size of the value in millivolts, not on the range letter: a row
// holds from `from` up to the next row's `from`. Negative values fall into the first row.
struct VoltageTextBand {
    std::int32_t from;
    ValueFormat format;
};

inline constexpr VoltageTextBand kVoltageTextBands[] = {
    {std::numeric_limits<std::int32_t>::min(), {0, 0, kMillivolt}},
    {1000, {1, 2, kVolt}},
    {10000, {2, 1, kVolt}},
    {100000, {3, 0, kVolt}},
};

// Current texts depend on the input and the range letter.
struct CurrentTextRow {
    bool highCurrent;
    char letter;
    ValueFormat format;
};

inline constexpr CurrentTextRow kCurrentTextRows[] = {
    {false, 'A', {0, 2, kMilliampere}}, {false, 'B', {0, 2, kMilliampere}},
    {false, 'C', {0, 1, kMilliampere}}, {false, 'D', {1, 0, kMilliampere}},
    {true, 'A', {0, 1, kMilliampere}},  {true, 'B', {0, 1, kMilliampere}},
    {true, 'C', {1, 2, kAmpere}},       {true, 'D', {1, 2, kAmpere}},
};

const ValueFormat& VoltageTextFormat(std::int32_t millivolts);
// Null for a letter outside 'A'..'D'.
const ValueFormat* CurrentTextFormat(bool highCurrent, char currentLetter);

// A negative value is a minus sign and the text of its magnitude; INT32_MIN included.
std::string FormatFixed(std::int32_t value, const ValueFormat& format, char separator);
