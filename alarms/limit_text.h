// SPDX-License-Identifier: MIT
#pragma once
// Limits as a user writes them, on the command line or in the profile:
//   voltage<3.0            an alarm below 3.0 V
//   current>500mA,hysteresis=20mA,delay=3,stop-recording
//   power>12W,command=notify-send "over 12 W"
// The options after the first comma: hysteresis=VALUE, delay=READINGS, stop-recording,
// start-recording, and command=TEXT, which takes the rest of the text, commas and all.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "alarms/limit.h"

// The limit, or why it is not one (one sentence).
std::variant<LimitSetting, std::string> ParseLimit(std::string_view text);
// The limit as ParseLimit reads it back.
std::string FormatLimit(const LimitSetting& setting);
// The limits of one meter taken together: at most one low and one high per channel, the low limit
// below the high one, each hysteresis smaller than the band between them. Empty when they hold;
// otherwise why not, one sentence, and nothing of them should be applied.
std::string CheckLimits(std::span<const LimitSetting> limits);
