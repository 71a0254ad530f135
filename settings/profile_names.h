// SPDX-License-Identifier: MIT
#pragma once
// Where the four settings live in the user's profile, on both systems.

// The profile's company key. With the application's name it names the user's profile: the
// registry key Software\Halvorn\<application name> on Windows, and on Linux the configuration
// folder that holds the profile file and the port links.
inline constexpr const char* kProfileCompany = "Halvorn";

// The profile's section that holds the four entries.
inline constexpr const char* kProfileSection = "TolvexUSB";

// The section beside it that holds the history store's settings.
inline constexpr const char* kHistorySection = "History";
