// SPDX-License-Identifier: MIT
#pragma once
// Optional per-range correction factors from a small text file.

#include <string>

#include "meter/reading.h"

inline constexpr const char* kCalibrationFileName = "TolvexUSB.cal";
constexpr int kCalibrationFileBytes = 59;

// Clears the table, then fills it from the file; `valid` is set only when every field passes.
void LoadCalibration(CalibrationTable& table, const std::string& path = kCalibrationFileName);

// The same rules applied to bytes already in memory (fewer than 59 bytes leave it invalid).
void ParseCalibration(CalibrationTable& table, const unsigned char* data, std::size_t size);
