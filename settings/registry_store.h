// SPDX-License-Identifier: MIT
#pragma once
// Keeps AppSettings in the per-user registry, where a profile with a company key lives on
// Windows: HKEY_CURRENT_USER\Software\Halvorn\<application name>\TolvexUSB. FileName is a REG_SZ,
// Period, Port and Separator are REG_DWORDs.

#include <string>

#include "settings/app_settings.h"

inline constexpr const wchar_t* kRegistryCompany = L"Halvorn";
inline constexpr const wchar_t* kRegistrySection = L"TolvexUSB";

// The running program's file name without folder and extension: "tolvexusb" for tolvexusb.exe.
std::wstring ProfileApplicationName();

// Software\Halvorn\<application name>\TolvexUSB, under HKEY_CURRENT_USER.
std::wstring ProfileKeyPath();

// Reads FileName, Period, Port, Separator in that order; an entry that is missing, or not of its
// type (REG_SZ, REG_DWORD) and size, gives its default. DWORDs are taken as 32-bit unsigned and
// kept in the signed members, so 4294967295 becomes -1; the separator is the low byte.
void LoadSettings(AppSettings& settings);

// Writes the four entries in the same order, creating the key when needed.
void SaveSettings(const AppSettings& settings);
