// SPDX-License-Identifier: MIT
#pragma once
// Command line of tolvexusb-decode.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alarms/limit.h"

enum class DecodeOutput { kRecordLines, kDisplay, kCsv, kStats, kPlot };
enum class DecodeAction { kDecode, kListPorts, kHelp, kVersion };

struct DecodeOptions {
    DecodeAction action = DecodeAction::kDecode;
    char separator = '.';
    std::string calibrationPath;  // empty: uncalibrated
    DecodeOutput output = DecodeOutput::kRecordLines;
    std::string inputPath = "-";  // "-": standard input
    int port = 0;                 // 1..9: read live from that port instead of a file
    std::string plotPath;         // the PNG that --plot writes
    bool haveInput = false;       // an input file (or "-") was named
    // The history store: read from it, or with an input file import into it.
    std::string historyPath;
    std::optional<std::int64_t> sinceMs;  // UTC ms; none: from the first reading
    std::optional<std::int64_t> untilMs;  // none: to the last
    std::string meterName;   // a meter's name or device; empty: every meter (with --port: the
                             // port's name)
    bool noHistory = false;  // with --port: no store at all
    std::optional<std::int64_t> startMs;  // the wall time of an imported capture's first frame
    // With --port: the meter's limits, which hold together, and whether the first alarm ends the
    // run.
    std::vector<LimitSetting> limits;
    bool stopOnAlarm = false;
};

// Fills `options` from the arguments after the program name; on bad use returns false and a
// one-line complaint in `error`. Times are read against `nowMs` ("-2h"). --help, --version and
// --list-ports end the reading where they stand.
bool ParseDecodeOptions(const std::vector<std::string>& args, DecodeOptions& options,
                        std::string& error, std::int64_t nowMs = 0);

// The synopsis and a description of every option, for --help.
const std::string& DecodeHelp();

// The exit status of a run that --stop-on-alarm ended.
constexpr int kAlarmStatus = 3;
