// SPDX-License-Identifier: MIT
#include "tools/decode_options.h"

namespace {

constexpr const char* kSynopsis =
    "usage: tolvexusb-decode [--separator C] [--calibration FILE]\n"
    "                        [--display | --csv | --stats | --plot OUT.png] [FILE]\n"
    "       tolvexusb-decode [--separator C] [--calibration FILE] [--display | --csv | --stats]\n"
    "                        --port N\n"
    "       tolvexusb-decode --list-ports | --help | --version\n";

constexpr const char* kHelp =
    "usage: tolvexusb-decode [--separator C] [--calibration FILE]\n"
    "                        [--display | --csv | --stats | --plot OUT.png] [FILE]\n"
    "       tolvexusb-decode [--separator C] [--calibration FILE] [--display | --csv | --stats]\n"
    "                        --port N\n"
    "       tolvexusb-decode --list-ports | --help | --version\n"
    "\n"
    "Decodes the meter's byte stream exactly as TolvexUSB does, from FILE (or standard input, or\n"
    "\"-\") or live from a serial port, and prints one line per frame.\n"
    "\n"
    "  --separator C       decimal separator in value texts (default '.')\n"
    "  --calibration FILE  apply the calibration factors in FILE (format of TolvexUSB.cal)\n"
    "  --display           print ranges, voltage display, current display and input, "
    "tab-separated\n"
    "  --csv               print CSV with a header row; with --port each row starts with the\n"
    "                      local time of the frame (YYYY-MM-DD HH:MM:SS.mmm); the columns\n"
    "                      voltage_V and current_A give the values in volts and amperes with\n"
    "                      every digit of the meter's step and a '.' whatever --separator says\n"
    "  --stats             at the end of the input (with --port: on Ctrl+C or SIGTERM) print\n"
    "                      count, min, max and mean of voltage_V and current_A, tab-separated\n"
    "  --plot OUT.png      draw voltage and current against time (at the meter's pace of\n"
    "                      1920 bytes a second) into the PNG OUT.png; needs no display\n"
    "  --port N            read live from port N (1 to 9) until interrupted (Ctrl+C, SIGTERM);\n"
    "                      port N is $XDG_CONFIG_HOME/Halvorn/comN if that link exists,\n"
    "                      otherwise /dev/ttyUSB<N-1>; a device that is not there (yet), busy\n"
    "                      or not allowed is tried again every second\n"
    "  --list-ports        print one line per serial device present: its path, its\n"
    "                      /dev/serial/by-id name, description, manufacturer, USB\n"
    "                      vendor:product, serial number and the port numbers that open it\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "Without an output option the output is the record line of each frame, as in the record\n"
    "file. Exit status: 0 on success, 1 when the port refuses its line settings, the plot cannot\n"
    "be written or the output fails, 2 on bad use or an unreadable input file.\n";

struct ActionOption {
    const char* name;
    DecodeAction action;
};

// Options that do something other than decoding; each ends the parse.
constexpr ActionOption kActionOptions[] = {
    {"--help", DecodeAction::kHelp},
    {"--version", DecodeAction::kVersion},
    {"--list-ports", DecodeAction::kListPorts},
};

const DecodeAction* ActionNamed(const std::string& arg) {
    for (const ActionOption& option : kActionOptions) {
        if (arg == option.name) {
            return &option.action;
        }
    }
    return nullptr;
}

// Only a plain decimal number counts: "3", not "+3", "3x" or "03.0".
bool ParsePortNumber(const std::string& text, int& port) {
    if (text.empty() || text.size() > 2) {
        return false;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 9) {
        return false;
    }
    port = value;
    return true;
}

struct OutputOption {
    const char* name;
    DecodeOutput output;
};

constexpr OutputOption kOutputOptions[] = {
    {"--display", DecodeOutput::kDisplay},
    {"--csv", DecodeOutput::kCsv},
    {"--stats", DecodeOutput::kStats},
    {"--plot", DecodeOutput::kPlot},
};

const DecodeOutput* FindOutputOption(const std::string& arg) {
    for (const OutputOption& option : kOutputOptions) {
        if (arg == option.name) {
            return &option.output;
        }
    }
    return nullptr;
}

}  // namespace

const char* DecodeSynopsis() {
    return kSynopsis;
}

const char* DecodeHelp() {
    return kHelp;
}

bool ParseDecodeOptions(const std::vector<std::string>& args, DecodeOptions& options,
                        std::string& error) {
    bool haveFile = false;
    bool haveMode = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const DecodeAction* action = ActionNamed(arg)) {
            options.action = *action;
            return true;
        }
        const bool takesValue =
            arg == "--separator" || arg == "--calibration" || arg == "--port" || arg == "--plot";
        if (takesValue && i + 1 >= args.size()) {
            error = "option " + arg + " needs a value";
            return false;
        }
        if (arg == "--separator") {
            const std::string& value = args[++i];
            if (value.size() != 1) {
                error = "separator must be exactly one character, got '" + value + "'";
                return false;
            }
            options.separator = value[0];
        } else if (arg == "--calibration") {
            options.calibrationPath = args[++i];
        } else if (arg == "--port") {
            const std::string& value = args[++i];
            if (!ParsePortNumber(value, options.port)) {
                error = "port must be a number from 1 to 9, got '" + value + "'";
                return false;
            }
        } else if (const DecodeOutput* output = FindOutputOption(arg)) {
            if (haveMode) {
                error = "--display, --csv, --stats and --plot exclude each other";
                return false;
            }
            haveMode = true;
            options.output = *output;
            if (*output == DecodeOutput::kPlot) {
                options.plotPath = args[++i];
                if (options.plotPath.empty()) {
                    error = "--plot needs a file name";
                    return false;
                }
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            if (haveFile) {
                error = "only one input file may be given";
                return false;
            }
            haveFile = true;
            options.inputPath = arg;
        }
    }
    if (haveFile && options.port != 0) {
        error = "--port and an input file exclude each other";
        return false;
    }
    if (options.output == DecodeOutput::kPlot && options.port != 0) {
        error = "--plot draws a file or standard input, not --port";
        return false;
    }
    return true;
}
