// SPDX-License-Identifier: MIT
#pragma once
// How one reading sits in a row of the store: a key of its time and meter, and its marks, range
// letters, input and calibration packed into one small integer. The packing keeps the common
// range letters ('A'..'H', 'A'..'D') in the low bits so the integer stays two bytes on disk.

#include <cstdint>
#include <optional>

#include "meter/reading.h"

// Meters per store: the low bits of a reading's key.
constexpr int kMeterKeyBits = 6;
constexpr int kMaxMeterId = (1 << kMeterKeyBits) - 1;

constexpr std::int64_t ReadingKey(std::int64_t timeMs, int meterId) {
    return timeMs * (1 << kMeterKeyBits) + meterId;
}
constexpr std::int64_t KeyTime(std::int64_t key) {
    return key >> kMeterKeyBits;
}
constexpr int KeyMeter(std::int64_t key) {
    return static_cast<int>(key & kMaxMeterId);
}

std::int64_t PackReadingFlags(const MeterReading& reading, bool calibrated);
// Fills the letters, marks, input and currentKnown of `reading` (currentKnown from the letter).
void UnpackReadingFlags(std::int64_t flags, MeterReading& reading, bool& calibrated);

// The current in the finest step of any range (10 uA), so that the tiers add currents of
// different ranges; only for a reading with a current value.
std::int64_t CurrentIn10Microamperes(const MeterReading& reading);

// The reading a row of the table `reading` holds: its `v`, `i` (none for NULL) and `f`.
MeterReading ReadingFromRow(std::int64_t v, std::optional<std::int64_t> i, std::int64_t f,
                            bool& calibrated);
