// SPDX-License-Identifier: MIT
#include "tools/decode_options.h"

#include <map>
#include <variant>

#include "alarms/limit_text.h"
#include "cli/option_reader.h"
#include "cli/usage_text.h"
#include "history/history_time.h"

namespace {

#ifdef _WIN32
// Port n is COMn; Windows has no --plot and no --list-ports yet.
constexpr const char* kUsage =
    "Usage: tolvexusb-decode [--separator C] [--calibration FILE]\n"
    "                        [--display | --csv | --stats] [FILE]\n"
    "  or:  tolvexusb-decode [--separator C] [--calibration FILE] [--display | --csv | --stats]\n"
    "                        [--limit LIMIT]... [--stop-on-alarm] --port N\n"
    "  or:  tolvexusb-decode --help | --version\n";
constexpr const char* kStatsOption =
    "  --stats             at the end of the input (with --port: on Ctrl+C) print count, min,\n"
    "                      max and mean of voltage_V, current_A and the power, and the charge\n"
    "                      and energy they add up to, tab-separated\n";
constexpr const char* kPlotOption = "";
constexpr const char* kHistoryOptions = "";
constexpr const char* kPortOptions =
    "  --port N            read live from COMN (N 1 to 9) until interrupted (Ctrl+C); a port\n"
    "                      that is not there (yet), busy or not allowed is tried again every\n"
    "                      second\n";
#else
constexpr const char* kUsage =
    "Usage: tolvexusb-decode [--separator C] [--calibration FILE]\n"
    "                        [--display | --csv | --stats | --plot OUT.png] [FILE]\n"
    "  or:  tolvexusb-decode [--separator C] [--calibration FILE] [--display | --csv | --stats]\n"
    "                        [--history FILE | --no-history] [--meter NAME]\n"
    "                        [--limit LIMIT]... [--stop-on-alarm] --port N\n"
    "  or:  tolvexusb-decode --history FILE [--since TIME] [--until TIME] [--meter NAME]\n"
    "                        [--separator C] [--display | --csv | --stats | --plot OUT.png]\n"
    "  or:  tolvexusb-decode --history FILE [--calibration FILE] [--meter NAME] --start TIME\n"
    "                        CAPTURE\n"
    "  or:  tolvexusb-decode --list-ports | --help | --version\n";
constexpr const char* kHistoryOptions =
    "  --history FILE      read the readings of the history store FILE instead of a capture;\n"
    "                      with CAPTURE, import it into FILE (made if it is not there)\n"
    "  --since TIME        with --history: readings from TIME on\n"
    "  --until TIME        with --history: readings up to TIME\n"
    "                      TIME is ISO-8601 (2027-01-02T15:19:00Z, 2027-01-02T16:19+01:00, or\n"
    "                      without a zone in local time: 2027-01-02 16:19), \"now\", or a span\n"
    "                      back from now: -90s, -30m, -2h, -7d, -2w\n"
    "  --meter NAME        with --history: only the meter of that name or device; on import,\n"
    "                      the name the capture's meter gets (default \"import\")\n"
    "  --start TIME        import CAPTURE stamped from TIME at the meter's pace (1920 bytes a\n"
    "                      second)\n"
    "With --port every reading also goes into the history store: by default\n"
    "$XDG_DATA_HOME/Halvorn/tolvexusb/history.sqlite, another with --history FILE, none with\n"
    "--no-history; --meter NAME names the meter there (default \"port N\").\n"
    "  --no-history        with --port: keep no history\n";
constexpr const char* kStatsOption =
    "  --stats             at the end of the input (with --port: on Ctrl+C or SIGTERM) print\n"
    "                      count, min, max and mean of voltage_V, current_A and the power,\n"
    "                      and the charge and energy they add up to, tab-separated\n";
constexpr const char* kPlotOption =
    "  --plot OUT.png      draw voltage and current against time (at the meter's pace of\n"
    "                      1920 bytes a second) into the PNG OUT.png; needs no display; with\n"
    "                      --history the range's clock times, the power too, from the\n"
    "                      store's minute and hour summaries where the range is long, of one\n"
    "                      meter (--meter where the store holds several); a range without\n"
    "                      readings is said and writes no image (exit status 2)\n";
constexpr const char* kPortOptions =
    "  --port N            read live from port N (1 to 9) until interrupted (Ctrl+C, SIGTERM);\n"
    "                      port N is $XDG_CONFIG_HOME/Halvorn/comN if that link exists,\n"
    "                      otherwise /dev/ttyUSB<N-1>; a device that is not there (yet), busy\n"
    "                      or not allowed is tried again every second\n"
    "  --list-ports        print one line per serial device present: its path, its\n"
    "                      /dev/serial/by-id name, description, manufacturer, USB\n"
    "                      vendor:product, serial number and the port numbers that open it\n";
#endif

constexpr const char* kDescription =
    "\n"
    "Decodes the meter's byte stream exactly as TolvexUSB does, from FILE (or standard input, or\n"
    "\"-\") or live from a serial port, and prints one line per frame.\n"
    "\n"
    "  --separator C       decimal separator in value texts (default '.'); not with --csv\n"
    "  --calibration FILE  apply the calibration factors in FILE (format of TolvexUSB.cal)\n"
    "  --display           print ranges, voltage display, current display and input, "
    "tab-separated\n"
    "  --csv               print CSV with a header row; with --port each row starts with the\n"
    "                      local time of the frame (YYYY-MM-DD HH:MM:SS.mmm); the columns\n"
    "                      voltage_V and current_A give the values in volts and amperes with\n"
    "                      every digit of the meter's step and '.' as the decimal point (','\n"
    "                      separates the fields, so --separator is refused with --csv)\n";

constexpr const char* kLimitOptions =
    "  --limit LIMIT       with --port: watch a limit, repeatable; LIMIT is CHANNEL<VALUE (an\n"
    "                      alarm below) or CHANNEL>VALUE (above), CHANNEL voltage, current or\n"
    "                      power, VALUE in V, A or W (mV, mA, mW; VA where either alternates),\n"
    "                      then options after commas: hysteresis=VALUE (how far back inside\n"
    "                      before it clears), delay=N (readings beyond before it rises),\n"
    "                      command=TEXT (the rest: run by the shell when it rises, with the\n"
    "                      alarm in TOLVEX_ALARM_EVENT, _CHANNEL, _SIDE, _LIMIT, _VALUE, _UNIT,\n"
    "                      _TIME, TOLVEX_METER and TOLVEX_METER_DEVICE); e.g.\n"
    "                      --limit 'voltage<3.0,hysteresis=0.1,delay=3'\n"
    "                      Each rise and clear is a line on standard output (on standard error\n"
    "                      with --csv or --stats), tab-separated: local time, meter, event,\n"
    "                      channel, limit, value\n"
    "  --stop-on-alarm     with --limit: end the run when an alarm rises, with exit status 3\n";

constexpr const char* kEnd =
    "  -h, --help          print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "Without an output option the output is the record line of each frame, as in the record\n"
    "file. Exit status: 0 on success, 1 when the port refuses its line settings, the plot cannot\n"
    "be written or the output fails, 2 on bad use or an unreadable input file, 3 when\n"
    "--stop-on-alarm ended the run. A limit's command that fails is told on standard error and\n"
    "changes neither the run nor its status.\n";

// Only a plain decimal number counts: "3", not "+3", "3x" or "03.0".
bool ParsePortNumber(const std::string& text, int& port) {
    // Two characters at most keep value at 99 or below, so a long argument cannot overflow it.
    // Two-digit numbers get as far as the range check: "12" is refused there, while "03" gives 3.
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
    // 0 has to be refused, as in DecodeOptions it means that no port was asked for.
    if (value < 1 || value > 9) {
        return false;
    }
    // Written only once the whole text has passed, so a refused number leaves the caller's port as
    // it was.
    port = value;
    return true;
}

// The store's options go together: a range and a meter only for the store, a start only for an
// import.
bool CheckHistoryOptions(const DecodeOptions& options, std::string& error) {
    const bool ranged = options.sinceMs || options.untilMs;
    if (options.noHistory && (options.port == 0 || !options.historyPath.empty())) {
        error = options.port == 0 ? "--no-history is for --port"
                                  : "--history and --no-history exclude each other";
        return false;
    }
    if (options.port != 0) {
        // Live: the store is written, not read.
        if (ranged || options.startMs) {
            error = "--since, --until and --start read or import a store, not --port";
            return false;
        }
        return true;
    }
    if (options.historyPath.empty()) {
        if (ranged || !options.meterName.empty() || options.startMs) {
            error = "--since, --until, --meter and --start need --history FILE";
            return false;
        }
        return true;
    }
    if (options.haveInput) {
        if (options.output == DecodeOutput::kPlot) {
            error = "an import writes the store; --plot draws it afterwards, without CAPTURE";
            return false;
        }
        if (!options.startMs) {
            error = "importing a capture into --history needs --start TIME";
            return false;
        }
        if (ranged) {
            error = "--since and --until read the store; an import takes --start";
            return false;
        }
        return true;
    }
    if (options.startMs) {
        error = "--start needs a capture to import";
        return false;
    }
    return true;
}

// Limits watch the live port's readings, and hold together as one meter's.
bool CheckLimitOptions(const DecodeOptions& options, std::string& error) {
    if ((!options.limits.empty() || options.stopOnAlarm) && options.port == 0) {
        error = "--limit and --stop-on-alarm watch a meter: they need --port N";
        return false;
    }
    if (options.stopOnAlarm && options.limits.empty()) {
        error = "--stop-on-alarm needs a --limit";
        return false;
    }
    if (const std::string why = CheckLimits(options.limits); !why.empty()) {
        error = "--limit: " + why;
        return false;
    }
    return true;
}

}  // namespace

const std::string& DecodeHelp() {
    static const std::string help = std::string(kUsage) + kDescription + kStatsOption +
                                    kPlotOption + kPortOptions + kLimitOptions + kHistoryOptions +
                                    kEnd;
    return help;
}

bool ParseDecodeOptions(const std::vector<std::string>& args, DecodeOptions& options,
                        std::string& error, std::int64_t nowMs) {
    enum : int {
        kSeparator,
        kCalibration,
        kPort,
        kDisplay,
        kCsv,
        kStats,
        kPlot,
        kListPorts,
        kHistory,
        kSince,
        kUntil,
        kMeter,
        kStart,
        kNoHistory,
        kLimit,
        kStopOnAlarm,
        kHelp,
        kVersion,
    };
    static constexpr OptionRule kRules[] = {
        {"separator", true, kSeparator},
        {"calibration", true, kCalibration},
        {"port", true, kPort},
        {"display", false, kDisplay},
        {"csv", false, kCsv},
        {"stats", false, kStats},
        {"plot", true, kPlot},
        {"list-ports", false, kListPorts},
        {"history", true, kHistory},
        {"since", true, kSince},
        {"until", true, kUntil},
        {"meter", true, kMeter},
        {"start", true, kStart},
        {"no-history", false, kNoHistory},
        {"limit", true, kLimit},
        {"stop-on-alarm", false, kStopOnAlarm},
        {"help", false, kHelp, 'h'},
        {"version", false, kVersion},
    };
    // Options that do something other than decoding; each ends the reading where it stands.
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

    // The options of a range in the store, each with where its time goes.
    const std::map<int, std::pair<const char*, std::optional<std::int64_t>*>> kTimes = {
        {kSince, {"--since", &options.sinceMs}},
        {kUntil, {"--until", &options.untilMs}},
        {kStart, {"--start", &options.startMs}},
    };
    bool haveMode = false;
    bool haveFile = false;
    bool haveSeparator = false;
    const auto take = [&](int id, const std::string& value, std::string& complaint) {
        const auto refuse = [&](std::string text) {
            complaint = std::move(text);
            return OptionStep::kRefuse;
        };
        if (const auto action = kActions.find(id); action != kActions.end()) {
            options.action = action->second;
            return OptionStep::kEnd;
        }
        if (const auto output = kOutputs.find(id); output != kOutputs.end()) {
            if (haveMode) {
                return refuse("--display, --csv, --stats and --plot exclude each other");
            }
            haveMode = true;
            options.output = output->second;
        }
        if (const auto time = kTimes.find(id); time != kTimes.end()) {
            *time->second.second = ParseHistoryTime(value, nowMs);
            if (!*time->second.second) {
                return refuse(std::string(time->second.first) +
                              " needs an ISO-8601 time or a span back from now such as -2h, got '" +
                              value + "'");
            }
        }
        switch (id) {
            case kOperand:
                if (haveFile) {
                    return refuse(ExtraOperand(value));
                }
                haveFile = true;
                options.inputPath = value;
                break;
            case kSeparator:
                if (value.size() != 1) {
                    return refuse("separator must be exactly one character, got '" + value + "'");
                }
                options.separator = value[0];
                haveSeparator = true;
                break;
            case kCalibration:
                options.calibrationPath = value;
                break;
            case kPort:
                if (!ParsePortNumber(value, options.port)) {
                    return refuse("port must be a number from 1 to 9, got '" + value + "'");
                }
                break;
            case kPlot:
                if (value.empty()) {
                    return refuse("--plot needs a file name");
                }
                options.plotPath = value;
                break;
            case kHistory:
                if (value.empty()) {
                    return refuse("--history needs a file name");
                }
                options.historyPath = value;
                break;
            case kMeter:
                options.meterName = value;
                break;
            case kNoHistory:
                options.noHistory = true;
                break;
            case kLimit: {
                std::variant<LimitSetting, std::string> limit = ParseLimit(value);
                if (const std::string* why = std::get_if<std::string>(&limit)) {
                    return refuse("--limit '" + value + "': " + *why);
                }
                options.limits.push_back(std::get<LimitSetting>(limit));
                break;
            }
            case kStopOnAlarm:
                options.stopOnAlarm = true;
                break;
            default:
                break;
        }
        return OptionStep::kGoOn;
    };
    if (!ReadOptions(args, kRules, take, error)) {
        return false;
    }
    if (options.action != DecodeAction::kDecode) {
        return true;
    }
    if (haveFile && options.port != 0) {
        error = "--port and an input file exclude each other";
        return false;
    }
    // A CSV separates its fields with ',', so its numbers keep '.' whatever the texts use; taking
    // --separator there without a word would hand a spreadsheet something other than was asked.
    if (options.output == DecodeOutput::kCsv && haveSeparator) {
        error = "--separator sets the value texts; --csv always writes '.' as its decimal point";
        return false;
    }
    if (options.output == DecodeOutput::kPlot && options.port != 0) {
        error = "--plot draws a file or standard input, not --port";
        return false;
    }
    options.haveInput = haveFile;
    return CheckHistoryOptions(options, error) && CheckLimitOptions(options, error);
}
