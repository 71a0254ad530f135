// SPDX-License-Identifier: MIT
#pragma once
// Keeps AppSettings in the per-user profile: section "TolvexUSB" of organisation "Halvorn".

#include <QString>

#include "settings/app_settings.h"

class QSettings;

inline constexpr const char* kProfileCompany = "Halvorn";
inline constexpr const char* kProfileSection = "TolvexUSB";

// The profile of organisation "Halvorn" and the running program's application name.
QString ProfileApplicationName();

// Reads FileName, Period, Port, Separator in that order; a missing entry gives its default.
void LoadSettings(AppSettings& settings);
void LoadSettings(AppSettings& settings, QSettings& profile);

// Writes the four entries in the same order.
void SaveSettings(const AppSettings& settings);
void SaveSettings(const AppSettings& settings, QSettings& profile);

// An integer entry as the profile's 32-bit reader returns it: the number modulo 2^32, or
// `fallback` when the text is not a number that fits in 32 bits.
std::uint32_t ProfileUnsigned(const QString& text, std::uint32_t fallback);
