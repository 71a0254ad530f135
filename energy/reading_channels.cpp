// SPDX-License-Identifier: MIT
#include "energy/reading_channels.h"

#include "meter/reading_si.h"

namespace {

// The value is signed by its mark already (ToSiUnits).
ChannelValue Channel(const ExactValue& value, char mark) {
    return {value.ToDouble(), mark == '~'};
}

}  // namespace

ReadingChannels ChannelsOf(const MeterReading& reading) {
    const SiReading si = ToSiUnits(reading);
    ReadingChannels channels;
    channels.volts = Channel(si.volts, si.voltageMark);
    if (si.amperes) {
        channels.amperes = Channel(*si.amperes, si.currentMark);
        channels.power = PowerOf(channels.volts, *channels.amperes);
    }
    return channels;
}
