// SPDX-License-Identifier: MIT
#pragma once
// An alarm notice in words and numbers, the same for every place that tells of it: a terminal
// line, a command's environment, the desktop, the store.

#include <string>

#include "alarms/alarm_command.h"
#include "alarms/limit_watch.h"

// "rise", "clear", "acknowledge".
const char* EventName(AlarmEventKind kind);
// A value or limit as a plain number, "%g": "4.2", "-0.015".
std::string AlarmNumber(double value);
// The notice's facts; the time in UTC.
AlarmFacts FactsOf(const AlarmNotice& notice);
