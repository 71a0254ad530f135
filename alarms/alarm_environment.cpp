// SPDX-License-Identifier: MIT
#include "alarms/alarm_command.h"

std::vector<std::string> AlarmEnvironment(const AlarmFacts& facts) {
    struct Variable {
        const char* name;
        const std::string AlarmFacts::*field;
    };
    static constexpr Variable kVariables[] = {
        {"TOLVEX_ALARM_EVENT", &AlarmFacts::event},
        {"TOLVEX_ALARM_CHANNEL", &AlarmFacts::channel},
        {"TOLVEX_ALARM_SIDE", &AlarmFacts::side},
        {"TOLVEX_ALARM_LIMIT", &AlarmFacts::limit},
        {"TOLVEX_ALARM_VALUE", &AlarmFacts::value},
        {"TOLVEX_ALARM_UNIT", &AlarmFacts::unit},
        {"TOLVEX_ALARM_TIME", &AlarmFacts::time},
        {"TOLVEX_METER", &AlarmFacts::meter},
        {"TOLVEX_METER_DEVICE", &AlarmFacts::device},
    };
    std::vector<std::string> environment;
    for (const Variable& variable : kVariables) {
        environment.push_back(std::string(variable.name) + "=" + facts.*variable.field);
    }
    return environment;
}
