// SPDX-License-Identifier: MIT
#include "calibration/calibration_file.h"

namespace {

// Cuts digit fields from fixed positions into correction factors and sets `valid` last, so a table
// refused halfway may hold some factors already.
constexpr int kFieldWidth = 4;
constexpr int kFieldStride = 5;
constexpr int kLowestRejected = 900;
constexpr int kHighestRejected = 1100;

}  // namespace

void ParseCalibration(CalibrationTable& table, const unsigned char* data, std::size_t size) {
    table = CalibrationTable{};
    if (size < static_cast<std::size_t>(kCalibrationFileBytes)) {
        return;
    }
    for (int k = 0; k < kCalibrationFactorCount; ++k) {
        for (int j = 0; j < kFieldWidth; ++j) {
            // Field 1 takes bytes 5 to 8; byte 4, between the fields, is not looked at.
            const unsigned char c = data[kFieldStride * k + j];
            if (c < '0' || c > '9') {
                return;
            }
            table.factor[k] = table.factor[k] * 10 + (c - '0');
        }
    }
    for (const std::int32_t f : table.factor) {
        // The bounds themselves are refused: 901 and 1099 pass.
        if (f <= kLowestRejected || f >= kHighestRejected) {
            return;
        }
    }
    table.valid = true;
}
