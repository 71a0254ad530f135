// SPDX-License-Identifier: MIT
#include "settings/history_settings.h"

namespace {

constexpr const char* kKeepEntry = "Keep";
constexpr const char* kFileEntry = "File";
constexpr const char* kRetentionEntry = "RetentionDays";
constexpr const char* kMeterNameEntry = "MeterName";

}  // namespace

void LoadHistorySettings(HistorySettings& settings, IProfile& profile) {
    const HistorySettings defaults;
    settings.keep = profile.ReadUnsigned(kKeepEntry, defaults.keep ? 1 : 0) != 0;
    settings.file = profile.ReadString(kFileEntry, defaults.file);
    const std::uint32_t days =
        profile.ReadUnsigned(kRetentionEntry, static_cast<std::uint32_t>(defaults.retentionDays));
    settings.retentionDays = days <= static_cast<std::uint32_t>(kMaxRetentionDays)
                                 ? static_cast<std::int32_t>(days)
                                 : defaults.retentionDays;
    settings.meterName = profile.ReadString(kMeterNameEntry, defaults.meterName);
    profile.Close();
}

void SaveHistorySettings(const HistorySettings& settings, IProfile& profile) {
    profile.WriteInteger(kKeepEntry, settings.keep ? 1 : 0);
    profile.WriteString(kFileEntry, settings.file);
    profile.WriteInteger(kRetentionEntry, settings.retentionDays);
    profile.WriteString(kMeterNameEntry, settings.meterName);
    profile.Close();
}
