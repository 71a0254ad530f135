// SPDX-License-Identifier: MIT
#include "history/history_row.h"

#include <iterator>

#include "meter/reading_si.h"

namespace {

constexpr char kMarks[] = {'~', '+', '-'};

int MarkCode(char mark) {
    for (int i = 0; i < static_cast<int>(std::size(kMarks)); ++i) {
        if (kMarks[i] == mark) {
            return i;
        }
    }
    return 0;
}

char MarkOf(std::int64_t code) {
    return code < static_cast<std::int64_t>(std::size(kMarks)) ? kMarks[code] : '~';
}

// The letter as its distance from 'A', as a byte.
std::int64_t LetterCode(char letter) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(letter) - 'A');
}
char LetterOf(std::int64_t code) {
    return static_cast<char>(static_cast<std::uint8_t>(code + 'A'));
}

// Bit layout, low to high: voltage mark (2), current mark (2), high input (1), calibrated (1),
// voltage letter low 3 bits, current letter low 2 bits, voltage letter high 5 bits, current letter
// high 6 bits.
constexpr int kInputBit = 4;
constexpr int kCalibratedBit = 5;
constexpr int kVoltageLow = 6;
constexpr int kCurrentLow = 9;
constexpr int kVoltageHigh = 11;
constexpr int kCurrentHigh = 16;

}  // namespace

std::int64_t PackReadingFlags(const MeterReading& reading, bool calibrated) {
    const std::int64_t v = LetterCode(reading.voltageLetter);
    const std::int64_t c = LetterCode(reading.currentLetter);
    return MarkCode(reading.voltageMark) | MarkCode(reading.currentMark) << 2 |
           std::int64_t{reading.highCurrent} << kInputBit |
           std::int64_t{calibrated} << kCalibratedBit | (v & 7) << kVoltageLow |
           (c & 3) << kCurrentLow | (v >> 3) << kVoltageHigh | (c >> 2) << kCurrentHigh;
}

void UnpackReadingFlags(std::int64_t flags, MeterReading& reading, bool& calibrated) {
    reading.voltageMark = MarkOf(flags & 3);
    reading.currentMark = MarkOf(flags >> 2 & 3);
    reading.highCurrent = (flags >> kInputBit & 1) != 0;
    calibrated = (flags >> kCalibratedBit & 1) != 0;
    reading.voltageLetter =
        LetterOf((flags >> kVoltageLow & 7) | (flags >> kVoltageHigh & 31) << 3);
    reading.currentLetter =
        LetterOf((flags >> kCurrentLow & 3) | (flags >> kCurrentHigh & 63) << 2);
    reading.currentKnown = FindCurrentRange(reading.currentLetter) != nullptr;
}

std::int64_t CurrentIn10Microamperes(const MeterReading& reading) {
    // The count as the store keeps it beside its mark (the readings view's current_10ua), not
    // signed by the mark as ToSiUnits gives it.
    const SiReading si = ToSiUnits(reading);
    return si.amperes ? ExactValue{reading.current, si.amperes->exponent}.CountAt(-5) : 0;
}

MeterReading ReadingFromRow(std::int64_t v, std::optional<std::int64_t> i, std::int64_t f,
                            bool& calibrated) {
    MeterReading reading;
    reading.voltage = static_cast<std::int32_t>(v);
    reading.current = static_cast<std::int32_t>(i.value_or(0));
    UnpackReadingFlags(f, reading, calibrated);
    reading.currentKnown = reading.currentKnown && i.has_value();
    return reading;
}
