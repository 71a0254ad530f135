// SPDX-License-Identifier: MIT
#include "presenter/limit_form.h"

#include <cstdio>
#include <utility>
#include <variant>

#include "alarms/command_check.h"
#include "alarms/limit_text.h"

namespace {

constexpr LimitRowName kRows[] = {
    {AlarmChannel::kVoltage, LimitSide::kLow, "Voltage below (V)"},
    {AlarmChannel::kVoltage, LimitSide::kHigh, "Voltage above (V)"},
    {AlarmChannel::kCurrent, LimitSide::kLow, "Current below (A)"},
    {AlarmChannel::kCurrent, LimitSide::kHigh, "Current above (A)"},
    {AlarmChannel::kPower, LimitSide::kLow, "Power below (W)"},
    {AlarmChannel::kPower, LimitSide::kHigh, "Power above (W)"},
};

constexpr const char* kHeadings[] = {"",      "Limit",         "Hysteresis",
                                     "Delay", "When it rises", "Run a command"};
constexpr const char* kRecordingChoices[] = {"Tell me", "Stop recording", "Start recording"};
constexpr const char* kRecordingOptions[] = {"", ",stop-recording", ",start-recording"};

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}

// A field's text goes into a limit's text, where a comma starts an option: a comma typed in a
// field (a decimal comma, most likely) would be read as one.
std::string CommaFault(const char* field, const std::string& text, const LimitRowName& row) {
    if (text.find(',') == std::string::npos) {
        return {};
    }
    return std::string("The ") + field + " \"" + text + "\" of " + ChannelName(row.channel) +
           " has a comma: one number a field, with a decimal point.";
}

// The row's limit, or why not; nothing when the row has no limit.
std::variant<std::monostate, LimitSetting, std::string> ReadRow(const LimitRowName& name,
                                                                const LimitRowInput& row) {
    const std::string value = Trimmed(row.limit);
    if (value.empty()) {
        return {};
    }
    const std::string hysteresis = Trimmed(row.hysteresis);
    const std::string delay = Trimmed(row.delay);
    const std::pair<const char*, const std::string*> fields[] = {
        {"limit", &value}, {"hysteresis", &hysteresis}, {"delay", &delay}};
    for (const auto& [field, text] : fields) {
        if (std::string fault = CommaFault(field, *text, name); !fault.empty()) {
            return fault;
        }
    }
    // Written as the command line and the profile write a limit, and read by the same rules.
    std::string text = ChannelName(name.channel);
    text += name.side == LimitSide::kLow ? "<" : ">";
    text += value;
    if (!hysteresis.empty()) {
        text += ",hysteresis=" + hysteresis;
    }
    if (!delay.empty()) {
        text += ",delay=" + delay;
    }
    const bool known =
        row.recording >= 0 && row.recording < static_cast<int>(std::size(kRecordingOptions));
    text += kRecordingOptions[known ? row.recording : 0];
    if (row.runCommand) {
        if (std::string fault = CommandFault(row.command); !fault.empty()) {
            return fault;
        }
        text += ",command=" + row.command;
    }
    std::variant<LimitSetting, std::string> parsed = ParseLimit(text);
    if (std::string* fault = std::get_if<std::string>(&parsed)) {
        return std::move(*fault);
    }
    return std::get<LimitSetting>(parsed);
}

}  // namespace

std::span<const LimitRowName> LimitRowNames() {
    return kRows;
}

std::span<const char* const> LimitColumnHeadings() {
    return kHeadings;
}

std::span<const char* const> LimitRecordingChoices() {
    return kRecordingChoices;
}

LimitFormResult ReadLimitForm(std::span<const LimitRowInput> rows) {
    LimitFormResult result;
    for (std::size_t index = 0; index < rows.size() && index < std::size(kRows); ++index) {
        auto read = ReadRow(kRows[index], rows[index]);
        if (std::string* fault = std::get_if<std::string>(&read)) {
            return {{}, std::move(*fault), static_cast<int>(index)};
        }
        if (LimitSetting* limit = std::get_if<LimitSetting>(&read)) {
            result.limits.push_back(std::move(*limit));
        }
    }
    if (std::string why = CheckLimits(result.limits); !why.empty()) {
        return {{}, std::move(why), -1};
    }
    return result;
}

std::vector<LimitRowInput> LimitFormOf(std::span<const LimitSetting> limits) {
    std::vector<LimitRowInput> rows(std::size(kRows));
    for (std::size_t index = 0; index < std::size(kRows); ++index) {
        LimitRowInput& row = rows[index];
        // A row without a limit offers the delay a new limit would have.
        row.delay = std::to_string(LimitSetting{}.delayReadings);
        for (const LimitSetting& limit : limits) {
            if (limit.channel != kRows[index].channel || limit.side != kRows[index].side) {
                continue;
            }
            row.limit = Number(limit.threshold);
            row.hysteresis = limit.hysteresis != 0 ? Number(limit.hysteresis) : std::string();
            row.delay = std::to_string(limit.delayReadings);
            row.recording = limit.actions.stopRecording ? 1 : limit.actions.startRecording ? 2 : 0;
            row.runCommand = !limit.actions.command.empty();
            row.command = limit.actions.command;
        }
    }
    return rows;
}
