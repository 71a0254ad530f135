// SPDX-License-Identifier: MIT
#include "meter/value_format.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

constexpr std::uint32_t kPowerOfTen[] = {1, 10, 100, 1000};

}  // namespace

const ValueFormat& VoltageTextFormat(std::int32_t millivolts) {
    // The first band starts at the smallest value, so a band is always found.
    const auto band =
        std::find_if(std::rbegin(kVoltageTextBands), std::rend(kVoltageTextBands),
                     [millivolts](const VoltageTextBand& b) { return millivolts >= b.from; });
    return band->format;
}

const ValueFormat* CurrentTextFormat(bool highCurrent, char currentLetter) {
    const auto row = std::find_if(
        std::begin(kCurrentTextRows), std::end(kCurrentTextRows), [&](const CurrentTextRow& r) {
            return r.highCurrent == highCurrent && r.letter == currentLetter;
        });
    return row == std::end(kCurrentTextRows) ? nullptr : &row->format;
}

std::string FormatFixed(std::int32_t value, const ValueFormat& format, char separator) {
    // Sign, ten digits, separator, decimals and unit fit; the text is built here and copied once.
    char text[32];
    char* at = text;
    if (value < 0) {
        *at++ = '-';
    }
    // Truncating the magnitude, not the signed value, keeps the minus sign off the decimals;
    // unsigned, so that the magnitude of INT32_MIN fits and the divisions stay 32-bit.
    const std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const std::uint32_t shown = magnitude / kPowerOfTen[format.divisorExponent];
    const std::uint32_t scale = kPowerOfTen[format.decimals];
    at = std::to_chars(at, std::end(text), shown / scale).ptr;
    if (format.decimals > 0) {
        *at++ = separator;
        std::uint32_t fraction = shown % scale;
        for (int k = format.decimals - 1; k >= 0; --k) {
            at[k] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        at += format.decimals;
    }
    at = std::copy(format.unit.text.begin(), format.unit.text.end(), at);
    return std::string(text, at);
}
