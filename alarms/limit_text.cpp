// SPDX-License-Identifier: MIT
#include "alarms/limit_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

struct ChannelRow {
    std::string_view name;
    AlarmChannel channel;
    std::string_view unit;
};

constexpr ChannelRow kChannels[] = {
    {"voltage", AlarmChannel::kVoltage, "V"},
    {"current", AlarmChannel::kCurrent, "A"},
    {"power", AlarmChannel::kPower, "W"},
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// A number in the channel's unit: "4.2", "4.2V", "500mA" (and "VA" for power).
std::optional<double> ParseQuantity(std::string_view text, const ChannelRow& row) {
    text = Trim(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    std::string_view unit = Trim(std::string_view(end, text.data() + text.size() - end));
    if (unit.empty()) {
        return value;
    }
    double scale = 1;
    if (unit.size() > 1 && unit.front() == 'm') {
        scale = 1e-3;
        unit.remove_prefix(1);
    }
    const bool fits = unit == row.unit || (row.channel == AlarmChannel::kPower && unit == "VA");
    return fits ? std::optional<double>(value * scale) : std::nullopt;
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string WithUnit(double value, AlarmChannel channel) {
    return Number(value) + " " + ChannelUnit(channel);
}

// One option after the limit; an empty text when it holds.
std::string ApplyOption(std::string_view option, const ChannelRow& row, LimitSetting& setting) {
    const std::size_t equals = option.find('=');
    const std::string_view key = Trim(option.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
    if (key == "hysteresis" && equals != std::string_view::npos) {
        const std::optional<double> hysteresis = ParseQuantity(value, row);
        if (!hysteresis || *hysteresis < 0) {
            return "The hysteresis " + Quoted(Trim(value)) + " is not a number of " +
                   std::string(row.unit) + " of zero or more.";
        }
        setting.hysteresis = *hysteresis;
        return {};
    }
    if (key == "delay" && equals != std::string_view::npos) {
        const std::string_view digits = Trim(value);
        int readings = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), readings);
        if (error != std::errc() || end != digits.data() + digits.size() || readings < 1) {
            return "The delay " + Quoted(digits) + " is not a whole number of readings, 1 or more.";
        }
        setting.delayReadings = readings;
        return {};
    }
    if (key == "stop-recording" && equals == std::string_view::npos) {
        setting.actions.stopRecording = true;
        return {};
    }
    if (key == "start-recording" && equals == std::string_view::npos) {
        setting.actions.startRecording = true;
        return {};
    }
    return "Unknown limit option " + Quoted(Trim(option)) +
           " (hysteresis=, delay=, stop-recording, start-recording, command=).";
}

}  // namespace

std::variant<LimitSetting, std::string> ParseLimit(std::string_view text) {
    const std::size_t op = text.find_first_of("<>");
    if (op == std::string_view::npos) {
        return "The limit " + Quoted(text) +
               " has no < or >: write it as voltage<3.0 or current>500mA.";
    }
    const std::string_view name = Trim(text.substr(0, op));
    const ChannelRow* row = nullptr;
    for (const ChannelRow& each : kChannels) {
        if (each.name == name) {
            row = &each;
        }
    }
    if (row == nullptr) {
        return "Unknown channel " + Quoted(name) + " in a limit: voltage, current or power.";
    }
    LimitSetting setting;
    setting.channel = row->channel;
    setting.side = text[op] == '<' ? LimitSide::kLow : LimitSide::kHigh;

    std::string_view rest = text.substr(op + 1);
    const std::size_t command = rest.find(",command=");
    if (command != std::string_view::npos) {
        setting.actions.command = std::string(rest.substr(command + 9));
        if (Trim(setting.actions.command).empty()) {
            return "The limit's command is empty.";
        }
        rest = rest.substr(0, command);
    }
    const std::size_t comma = rest.find(',');
    const std::optional<double> threshold = ParseQuantity(rest.substr(0, comma), *row);
    if (!threshold) {
        return "The limit " + Quoted(Trim(rest.substr(0, comma))) + " of " +
               std::string(row->name) + " is not a number of " + std::string(row->unit) + ".";
    }
    setting.threshold = *threshold;
    for (std::size_t start = comma; start != std::string_view::npos;) {
        const std::size_t next = rest.find(',', start + 1);
        std::string failure = ApplyOption(rest.substr(start + 1, next - start - 1), *row, setting);
        if (!failure.empty()) {
            return failure;
        }
        start = next;
    }
    if (setting.actions.stopRecording && setting.actions.startRecording) {
        return "A limit can stop recording or start it, not both.";
    }
    return setting;
}

std::string FormatLimit(const LimitSetting& setting) {
    std::string text = ChannelName(setting.channel);
    text += setting.side == LimitSide::kLow ? "<" : ">";
    text += Number(setting.threshold);
    if (setting.hysteresis != 0) {
        text += ",hysteresis=" + Number(setting.hysteresis);
    }
    if (setting.delayReadings != 1) {
        text += ",delay=" + std::to_string(setting.delayReadings);
    }
    if (setting.actions.stopRecording) {
        text += ",stop-recording";
    }
    if (setting.actions.startRecording) {
        text += ",start-recording";
    }
    if (!setting.actions.command.empty()) {
        text += ",command=" + setting.actions.command;
    }
    return text;
}

std::string CheckLimits(std::span<const LimitSetting> limits) {
    for (const ChannelRow& row : kChannels) {
        const LimitSetting* low = nullptr;
        const LimitSetting* high = nullptr;
        for (const LimitSetting& limit : limits) {
            if (limit.channel != row.channel) {
                continue;
            }
            const LimitSetting*& slot = limit.side == LimitSide::kLow ? low : high;
            if (slot != nullptr) {
                return "Two " + std::string(SideName(limit.side)) + " limits for " +
                       std::string(row.name) + ": keep one.";
            }
            slot = &limit;
        }
        if (low == nullptr || high == nullptr) {
            continue;
        }
        const double band = high->threshold - low->threshold;
        if (band <= 0) {
            return "The low limit of " + std::string(row.name) + ", " +
                   WithUnit(low->threshold, row.channel) + ", is not below its high limit, " +
                   WithUnit(high->threshold, row.channel) + ".";
        }
        // Limits are written in decimals that binary numbers only approach: 4.2 - 3.0 is a hair
        // above 1.2, and a hysteresis of 1.2 is as wide as that band.
        const double slack =
            1e-9 * std::max({std::fabs(low->threshold), std::fabs(high->threshold), 1.0});
        for (const LimitSetting* limit : {low, high}) {
            if (limit->hysteresis >= band - slack) {
                return "The hysteresis of the " + std::string(SideName(limit->side)) +
                       " limit of " + std::string(row.name) + ", " +
                       WithUnit(limit->hysteresis, row.channel) +
                       ", is not smaller than the band between the limits, " +
                       WithUnit(band, row.channel) + ".";
            }
        }
    }
    return {};
}
