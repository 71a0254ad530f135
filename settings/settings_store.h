// SPDX-License-Identifier: MIT
#pragma once
// The four settings in the user's profile: entries "FileName", "Period", "Port" and "Separator".

#include "settings/app_settings.h"
#include "settings/profile.h"

// Reads FileName, Period, Port, Separator in that order, each with its default when it is missing.
// Nothing is validated: the integers are read as 32-bit unsigned numbers and kept in the signed
// members, so a stored 4294967295 becomes -1, and the separator is the low byte of its number.
void LoadSettings(AppSettings& settings, IProfile& profile);

// Writes the four entries in the same order, whether or not anything changed; the separator as
// its character code.
void SaveSettings(const AppSettings& settings, IProfile& profile);
