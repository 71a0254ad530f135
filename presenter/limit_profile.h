// SPDX-License-Identifier: MIT
#pragma once
// A meter's limits in the profile's section "Limits", one entry for each channel and side, as
// the limit's text (limit_text.h) or empty for none:
//   [Limits]
//   VoltageLow=voltage<3,delay=3,stop-recording
//   VoltageHigh=
// The section of the other settings is never touched.

#include <string>
#include <vector>

#include "alarms/limit.h"
#include "settings/profile.h"

inline constexpr const char* kLimitsSection = "Limits";

struct LoadedLimits {
    std::vector<LimitSetting> limits;
    // Why an entry was left out, one sentence each: a hand-edited entry that is not a limit, or
    // limits that do not hold together (then none are loaded).
    std::vector<std::string> refused;
};

// `profile` reads the section kLimitsSection.
LoadedLimits LoadLimits(IProfile& profile);
// Every entry written, so a limit taken away leaves none behind; then the profile is closed.
void SaveLimits(IProfile& profile, const std::vector<LimitSetting>& limits);
