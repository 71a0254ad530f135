// SPDX-License-Identifier: MIT
#include "energy/reading_channels.h"

#include "meter/reading_si.h"

namespace {

ChannelValue Signed(const ExactValue& value, char mark) {
    const double number = value.ToDouble();
    return {mark == '-' ? -number : number, mark == '~'};
}

}  // namespace

ReadingChannels ChannelsOf(const MeterReading& reading) {
    const SiReading si = ToSiUnits(reading);
    ReadingChannels channels;
    channels.volts = Signed(si.volts, si.voltageMark);
    if (si.amperes) {
        channels.amperes = Signed(*si.amperes, si.currentMark);
        channels.power = PowerOf(channels.volts, *channels.amperes);
    }
    return channels;
}
