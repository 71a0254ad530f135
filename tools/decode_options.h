#pragma once
// Command line of tolvexusb-decode.

#include <string>
#include <vector>

enum class DecodeOutput { RecordLines, Display, Csv };

struct DecodeOptions {
    char separator = '.';
    std::string calibrationPath;  // empty: uncalibrated
    DecodeOutput output = DecodeOutput::RecordLines;
    std::string inputPath = "-";  // "-": standard input
};

// Fills `options` from the arguments after the program name; on bad use returns false and a
// one-line reason in `error`.
bool ParseDecodeOptions(const std::vector<std::string>& args, DecodeOptions& options,
                        std::string& error);
