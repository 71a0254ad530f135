// SPDX-License-Identifier: MIT
#include "presenter/limit_profile.h"

#include <variant>

#include "alarms/limit_text.h"

namespace {

struct LimitEntry {
    const char* name;
    AlarmChannel channel;
    LimitSide side;
};

constexpr LimitEntry kEntries[] = {
    {"VoltageLow", AlarmChannel::kVoltage, LimitSide::kLow},
    {"VoltageHigh", AlarmChannel::kVoltage, LimitSide::kHigh},
    {"CurrentLow", AlarmChannel::kCurrent, LimitSide::kLow},
    {"CurrentHigh", AlarmChannel::kCurrent, LimitSide::kHigh},
    {"PowerLow", AlarmChannel::kPower, LimitSide::kLow},
    {"PowerHigh", AlarmChannel::kPower, LimitSide::kHigh},
};

}  // namespace

LoadedLimits LoadLimits(IProfile& profile) {
    LoadedLimits loaded;
    for (const LimitEntry& entry : kEntries) {
        const std::string text = profile.ReadString(entry.name, "");
        if (text.empty()) {
            continue;
        }
        std::variant<LimitSetting, std::string> parsed = ParseLimit(text);
        if (const std::string* why = std::get_if<std::string>(&parsed)) {
            loaded.refused.push_back(std::string(entry.name) + ": " + *why);
            continue;
        }
        const LimitSetting& limit = std::get<LimitSetting>(parsed);
        if (limit.channel != entry.channel || limit.side != entry.side) {
            loaded.refused.push_back(std::string(entry.name) + ": \"" + text +
                                     "\" is a limit of another channel or side.");
            continue;
        }
        loaded.limits.push_back(limit);
    }
    if (std::string why = CheckLimits(loaded.limits); !why.empty()) {
        loaded.refused.push_back(why);
        loaded.limits.clear();
    }
    profile.Close();
    return loaded;
}

void SaveLimits(IProfile& profile, const std::vector<LimitSetting>& limits) {
    for (const LimitEntry& entry : kEntries) {
        std::string text;
        for (const LimitSetting& limit : limits) {
            if (limit.channel == entry.channel && limit.side == entry.side) {
                text = FormatLimit(limit);
            }
        }
        profile.WriteString(entry.name, text);
    }
    profile.Close();
}
