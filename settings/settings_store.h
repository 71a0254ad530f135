// SPDX-License-Identifier: MIT
#pragma once
// Keeps AppSettings in the per-user profile: section "TolvexUSB" of organisation "Halvorn".

#include <QString>

#include "port/config_folder.h"
#include "settings/app_settings.h"

class QSettings;

inline constexpr const char* kProfileSection = "TolvexUSB";

// The profile of organisation "Halvorn" and the running program's application name.
QString ProfileApplicationName();

// The profile file: <application name>.conf in the configuration folder (ConfigFolder), beside the
// port links.
QString ProfilePath();

// A profile file larger than this is not read and not replaced.
inline constexpr long long kProfileSizeLimit = 1024LL * 1024;

// Reads FileName, Period, Port, Separator in that order; a missing entry gives its default. A
// profile file that is not a regular file (a named pipe, a folder, a device) or is larger than
// kProfileSizeLimit counts as missing: all four get their defaults.
void LoadSettings(AppSettings& settings);
void LoadSettings(AppSettings& settings, QSettings& profile);

// Writes the four entries in the same order; a profile file that LoadSettings would not read is
// left as it is.
void SaveSettings(const AppSettings& settings);
void SaveSettings(const AppSettings& settings, QSettings& profile);

// An integer entry as the profile's 32-bit reader returns it: the number modulo 2^32, or
// `fallback` when the text is not a number that fits in 32 bits.
std::uint32_t ProfileUnsigned(const QString& text, std::uint32_t fallback);
