// SPDX-License-Identifier: MIT
#pragma once
// Command line of tolvexusb-decode.

#include <string>
#include <vector>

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
};

// Fills `options` from the arguments after the program name; on bad use returns false and a
// one-line complaint in `error`. --help, --version and --list-ports end the reading where they
// stand.
bool ParseDecodeOptions(const std::vector<std::string>& args, DecodeOptions& options,
                        std::string& error);

// The synopsis and a description of every option, for --help.
const std::string& DecodeHelp();
