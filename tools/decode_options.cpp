// SPDX-License-Identifier: MIT
#include "tools/decode_options.h"

#include <getopt.h>

#include <map>

#include "tools/getopt_words.h"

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

}  // namespace

const char* DecodeSynopsis() {
    return kSynopsis;
}

const char* DecodeHelp() {
    return kHelp;
}

bool ParseDecodeOptions(const std::vector<std::string>& args, DecodeOptions& options,
                        std::string& error) {
    // getopt_long's values for our options, above every short option character; 1 is what it
    // returns for a word that is no option ("-" in the option string keeps them in order).
    enum : int {
        kFile = 1,
        kSeparator = 256,
        kCalibration,
        kPort,
        kDisplay,
        kCsv,
        kStats,
        kPlot,
        kListPorts,
        kHelp,
        kVersion,
    };
    static const option kTable[] = {
        {"separator", required_argument, nullptr, kSeparator},
        {"calibration", required_argument, nullptr, kCalibration},
        {"port", required_argument, nullptr, kPort},
        {"display", no_argument, nullptr, kDisplay},
        {"csv", no_argument, nullptr, kCsv},
        {"stats", no_argument, nullptr, kStats},
        {"plot", required_argument, nullptr, kPlot},
        {"list-ports", no_argument, nullptr, kListPorts},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // Options that do something other than decoding; each ends the parse where it stands.
    static const std::map<int, DecodeAction> kActions = {
        {kListPorts, DecodeAction::kListPorts},
        {kHelp, DecodeAction::kHelp},
        {kVersion, DecodeAction::kVersion},
    };
    static const std::map<int, DecodeOutput> kOutputs = {
        {kDisplay, DecodeOutput::kDisplay},
        {kCsv, DecodeOutput::kCsv},
        {kStats, DecodeOutput::kStats},
        {kPlot, DecodeOutput::kPlot},
    };
    const auto nameOf = [](int value) {
        for (const option& o : kTable) {
            if (o.name != nullptr && o.val == value) {
                return std::string("--") + o.name;
            }
        }
        return std::string();
    };
    const auto takesValue = [](int value) {
        for (const option& o : kTable) {
            if (o.name != nullptr && o.val == value) {
                return o.has_arg == required_argument;
            }
        }
        return false;
    };

    GetoptWords words("tolvexusb-decode", args);
    const int argc = words.Count();

    bool haveMode = false;
    bool haveFile = false;
    const auto takeFile = [&](const std::string& path) {
        if (haveFile) {
            error = "only one input file may be given";
            return false;
        }
        haveFile = true;
        options.inputPath = path;
        return true;
    };
    // 0 makes glibc start afresh; ":": no messages of getopt's own.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int at = optind == 0 ? 1 : optind;
        const int got = getopt_long(argc, words.Vector(), "-:", kTable, nullptr);
        if (got == -1) {
            break;
        }
        const std::string value = optarg != nullptr ? optarg : "";
        if (const auto action = kActions.find(got); action != kActions.end()) {
            options.action = action->second;
            return true;
        }
        if (const auto output = kOutputs.find(got); output != kOutputs.end()) {
            if (haveMode) {
                error = "--display, --csv, --stats and --plot exclude each other";
                return false;
            }
            haveMode = true;
            options.output = output->second;
        }
        switch (got) {
            case kFile:
                if (!takeFile(value)) {
                    return false;
                }
                break;
            case kSeparator:
                if (value.size() != 1) {
                    error = "separator must be exactly one character, got '" + value + "'";
                    return false;
                }
                options.separator = value[0];
                break;
            case kCalibration:
                options.calibrationPath = value;
                break;
            case kPort:
                if (!ParsePortNumber(value, options.port)) {
                    error = "port must be a number from 1 to 9, got '" + value + "'";
                    return false;
                }
                break;
            case kPlot:
                options.plotPath = value;
                if (value.empty()) {
                    error = "--plot needs a file name";
                    return false;
                }
                break;
            case ':':
                // Also MinGW-w64's answer to a value given to an option that takes none.
                error = "option " + nameOf(optopt) +
                        (takesValue(optopt) ? " needs a value" : " takes no value");
                return false;
            case '?':
                // A known option given a value it does not take, or no option of ours at all.
                error = nameOf(optopt).empty()
                            ? "unknown option " + args[static_cast<std::size_t>(at - 1)]
                            : "option " + nameOf(optopt) + " takes no value";
                return false;
            default:
                break;
        }
    }
    // The words after "--" are files, whatever they look like.
    for (int i = optind; i < argc; ++i) {
        if (!takeFile(args[static_cast<std::size_t>(i - 1)])) {
            return false;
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
