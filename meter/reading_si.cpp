// SPDX-License-Identifier: MIT
#include "meter/reading_si.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "meter/value_format.h"

namespace {

struct PrefixRow {
    double below;  // for values whose largest magnitude is under this
    SiPrefix prefix;
};

// Bounds rise from row to row, because PrefixFor takes the first row that fits.
constexpr PrefixRow kPrefixRows[] = {{1.0, {-3, "m"}}, {INFINITY, {0, ""}}};

std::int64_t PowerOfTen(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

}  // namespace

double ExactValue::ToDouble() const {
    // One rounding step: a count divided by an exact power of ten.
    return exponent < 0 ? static_cast<double>(count) / static_cast<double>(PowerOfTen(-exponent))
                        : static_cast<double>(count) * static_cast<double>(PowerOfTen(exponent));
}

// A negative difference would leave the count unscaled, hence the precondition. Count 150 at 10^-2
// taken to 10^-5 is 150 * 10^3 = 150000.
std::int64_t ExactValue::CountAt(int finerExponent) const {
    return count * PowerOfTen(exponent - finerExponent);
}

// Both counts are brought to the finer exponent, so integers are compared: 150 at 10^-2 against
// 1400 at 10^-3 is 1500 against 1400.
bool operator<(const ExactValue& a, const ExactValue& b) {
    const int common = a.exponent < b.exponent ? a.exponent : b.exponent;
    return a.CountAt(common) < b.CountAt(common);
}

const SiPrefix& PrefixFor(double largestMagnitude) {
    const PrefixRow* row = std::begin(kPrefixRows);
    // Written as a negation so that NaN also moves on; the second condition stops at the last row,
    // which therefore serves infinity and NaN too.
    while (!(largestMagnitude < row->below) && row + 1 != std::end(kPrefixRows)) {
        ++row;
    }
    return row->prefix;
}

ExactValue InPrefixedUnit(const ExactValue& value, const SiPrefix& prefix) {
    return {value.count, value.exponent - prefix.exponent};
}

std::int64_t SignedValue(std::int32_t value, char mark) {
    // In 64 bits, where the magnitude of INT32_MIN fits.
    const std::int64_t wide = value;
    return mark == '-' && wide > 0 ? -wide : wide;
}

SiReading ToSiUnits(const MeterReading& reading) {
    SiReading si;
    // The same step as the value texts read: every voltage band counts millivolts, a current row
    // counts its range's step.
    si.volts = {SignedValue(reading.voltage, reading.voltageMark),
                CountExponent(VoltageTextFormat(reading.voltage))};
    si.voltageMark = reading.voltageMark;
    si.currentMark = reading.currentMark;
    const ValueFormat* current = reading.currentKnown
                                     ? CurrentTextFormat(reading.highCurrent, reading.currentLetter)
                                     : nullptr;
    if (current != nullptr) {
        si.amperes =
            ExactValue{SignedValue(reading.current, reading.currentMark), CountExponent(*current)};
    }
    return si;
}

std::string FormatExact(const ExactValue& value) {
    std::string text;
    AppendExact(text, value);
    return text;
}

void AppendExact(std::string& out, const ExactValue& value) {
    const bool negative = value.count < 0;
    // The magnitude of the smallest int64 still fits in an unsigned one.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.count)
                                             : static_cast<std::uint64_t>(value.count);
    // Enough for any unsigned 64-bit number; to_chars writes no terminator, so the length is
    // carried along.
    char digits[20];
    const auto length = static_cast<std::size_t>(
        std::to_chars(std::begin(digits), std::end(digits), magnitude).ptr - digits);
    if (negative) {
        out += '-';
    }
    if (value.exponent >= 0) {
        out.append(digits, length);
        out.append(static_cast<std::size_t>(value.exponent), '0');
        return;
    }
    const auto decimals = static_cast<std::size_t>(-value.exponent);
    // Too few digits to reach past the point: count 7 at 10^-2 becomes "0.", one zero and "7",
    // which is 0.07.
    if (length <= decimals) {
        out += "0.";
        out.append(decimals - length, '0');
        out.append(digits, length);
        return;
    }
    out.append(digits, length - decimals);
    out += '.';
    out.append(digits + length - decimals, decimals);
}
