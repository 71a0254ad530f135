// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"

#include <cstdint>

namespace {

// Moves AppSettings to and from an INI file through QSettings. The one-argument LoadSettings and
// SaveSettings build the path, ask ProfileUsable about it before QSettings opens it, and hand the
// profile to the two-argument overloads, which work inside the kProfileSection group. Integers are
// read as text by way of ReadInteger and ProfileUnsigned, so that a signed and an unsigned
// spelling of the same 32 bits give the same value.
constexpr const char* kFileNameEntry = "FileName";
constexpr const char* kPeriodEntry = "Period";
constexpr const char* kPortEntry = "Port";
constexpr const char* kSeparatorEntry = "Separator";

std::int32_t ReadInteger(IProfile& profile, const char* entry, std::int32_t fallback) {
    return static_cast<std::int32_t>(
        profile.ReadUnsigned(entry, static_cast<std::uint32_t>(fallback)));
}

std::int32_t CharacterCode(char c) {
    return static_cast<unsigned char>(c);
}

}  // namespace

void LoadSettings(AppSettings& settings, IProfile& profile) {
    const AppSettings defaults;
    settings.fileName = profile.ReadString(kFileNameEntry, defaults.fileName);
    settings.period = ReadInteger(profile, kPeriodEntry, defaults.period);
    settings.port = ReadInteger(profile, kPortEntry, defaults.port);
    const auto code = static_cast<std::uint32_t>(
        ReadInteger(profile, kSeparatorEntry, CharacterCode(defaults.separator)));
    settings.separator = static_cast<char>(code & 0xFFu);
    profile.Close();
}

void SaveSettings(const AppSettings& settings, IProfile& profile) {
    profile.WriteString(kFileNameEntry, settings.fileName);
    profile.WriteInteger(kPeriodEntry, settings.period);
    profile.WriteInteger(kPortEntry, settings.port);
    profile.WriteInteger(kSeparatorEntry, CharacterCode(settings.separator));
    profile.Close();
}
