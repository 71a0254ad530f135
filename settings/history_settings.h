// SPDX-License-Identifier: MIT
#pragma once
// The history store's settings, in the profile's section kHistorySection beside the four
// settings: entries "Keep", "File", "RetentionDays" and "MeterName".

#include <cstdint>
#include <string>

#include "settings/profile.h"

struct HistorySettings {
    bool keep = true;                 // false: no store at all
    std::string file;                 // empty: the default place
    std::int32_t retentionDays = 90;  // 0: everything is kept
    std::string meterName;            // empty: the port's name ("port 1")
};

// Longer than any meter lives; a larger number in the profile reads as the default.
inline constexpr std::int32_t kMaxRetentionDays = 36500;

// Each entry with its default when it is missing or out of range.
void LoadHistorySettings(HistorySettings& settings, IProfile& profile);
void SaveHistorySettings(const HistorySettings& settings, IProfile& profile);
