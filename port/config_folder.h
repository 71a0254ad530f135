// SPDX-License-Identifier: MIT
#pragma once
// The per-user configuration folder, where the profile and the port links live.

#include <string>

// Named after the profile's company key (kProfileCompany): $XDG_CONFIG_HOME/Halvorn when
// XDG_CONFIG_HOME is absolute (the XDG rules ignore a relative one), otherwise ~/.config/Halvorn.
std::string ConfigFolder();

// The per-user link that port `portNumber` opens when it exists: <config folder>/com<n>.
std::string PortLinkPath(int portNumber);
