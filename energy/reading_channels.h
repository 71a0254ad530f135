// SPDX-License-Identifier: MIT
#pragma once
// A reading's voltage, current and power as numbers in volts, amperes and watts (or
// volt-amperes): a steady negative reading is negative, an alternating one its RMS value.

#include <optional>

#include "energy/power.h"
#include "meter/reading.h"

struct ReadingChannels {
    ChannelValue volts;
    std::optional<ChannelValue> amperes;  // none where the current range has no value
    std::optional<PowerSample> power;     // none without a current
};

ReadingChannels ChannelsOf(const MeterReading& reading);
