// SPDX-License-Identifier: MIT
#include "broker/state_message.h"

#include <algorithm>

#include "broker/json_object.h"
#include "meter/reading_si.h"
#include "sinks/utc_text.h"

namespace {

const char* PowerKey(PowerKind kind) {
    return kind == PowerKind::kWatts ? "power_W" : "power_VA";
}

// The fields every state message has, after its values.
void AddDescription(CJsonObject& json, const StateFields& fields,
                    const std::optional<EnergyTotals>& energy, bool late) {
    const MeterReading& r = fields.reading;
    json.Text("voltage_mark", std::string(1, r.voltageMark))
        .Text("current_mark", std::string(1, r.currentMark))
        .Text("voltage_range", std::string(1, r.voltageLetter))
        .Text("current_range", std::string(1, r.currentLetter))
        .Text("input", r.highCurrent ? "high" : "low")
        .Boolean("calibrated", fields.calibrated);
    if (energy) {
        json.Number("charge_Ah", energy->chargeAh).Number("energy_Wh", energy->energyWh);
        if (energy->energyVAh != 0) {
            json.Number("energy_VAh", energy->energyVAh);
        }
    }
    if (late) {
        json.Boolean("late", true);
    }
}

}  // namespace

std::string ReadingStateJson(const StateFields& fields, const std::optional<EnergyTotals>& energy,
                             bool late) {
    const SiReading si = ToSiUnits(fields.reading);
    const ReadingChannels channels = ChannelsOf(fields.reading);
    CJsonObject json;
    json.Text("time", FormatUtc(fields.wall)).Decimal("voltage_V", FormatExact(si.volts));
    if (si.amperes) {
        json.Decimal("current_A", FormatExact(*si.amperes));
    }
    if (channels.power) {
        json.Number(PowerKey(channels.power->kind), channels.power->value);
    }
    AddDescription(json, fields, energy, late);
    return json.Json();
}

void CStateWindow::Spread::Add(double value) {
    min = count == 0 ? value : std::min(min, value);
    max = count == 0 ? value : std::max(max, value);
    sum += value;
    ++count;
}

void CStateWindow::Add(const StateFields& fields) {
    const ReadingChannels channels = ChannelsOf(fields.reading);
    volts_.Add(channels.volts.value);
    if (channels.amperes) {
        amperes_.Add(channels.amperes->value);
    }
    if (channels.power) {
        (channels.power->kind == PowerKind::kWatts ? watts_ : voltAmperes_)
            .Add(channels.power->value);
    }
    last_ = fields;
    ++count_;
}

std::string CStateWindow::TakeJson(const std::optional<EnergyTotals>& energy, bool late) {
    CJsonObject json;
    json.Text("time", FormatUtc(last_.wall));
    const struct {
        const char* key;
        const Spread& spread;
    } channels[] = {
        {"voltage_V", volts_},
        {"current_A", amperes_},
        {"power_W", watts_},
        {"power_VA", voltAmperes_},
    };
    for (const auto& channel : channels) {
        if (channel.spread.count == 0) {
            continue;
        }
        const std::string key = channel.key;
        json.Number(key, channel.spread.sum / static_cast<double>(channel.spread.count))
            .Number(key + "_min", channel.spread.min)
            .Number(key + "_max", channel.spread.max);
    }
    json.Integer("readings", count_);
    AddDescription(json, last_, energy, late);
    *this = CStateWindow();
    return json.Json();
}
