// SPDX-License-Identifier: MIT
#include "tools/sim_options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "tools/getopt_words.h"

namespace {

bool ParseInteger(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

bool ParseSeconds(const std::string& text, double lo, double& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo) {
        return false;
    }
    out = v;
    return true;
}

bool ParseLetter(const std::string& text, char& out) {
    if (text.size() != 1 || text[0] < 'A' || text[0] > 'Z') {
        return false;
    }
    out = text[0];
    return true;
}

bool ParseKind(const std::string& text, SignalKind& out) {
    static const std::map<std::string, SignalKind> kKinds = {
        {"dc+", SignalKind::kSteadyPositive},
        {"dc-", SignalKind::kSteadyNegative},
        {"ac", SignalKind::kAlternating},
    };
    const auto it = kKinds.find(text);
    if (it == kKinds.end()) {
        return false;
    }
    out = it->second;
    return true;
}

bool ParseValue(const std::string& text, std::int32_t& out) {
    long long v = 0;
    if (!ParseInteger(text, 0, std::numeric_limits<std::int32_t>::max(), v)) {
        return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
}

struct OptionRule {
    const char* name;  // after the "--"
    bool takesValue;
    bool describesSignal;  // meaningless with --replay
    const char* expected;  // what a bad value should have been
    std::function<bool(const std::string&, SimOptions&)> apply;
};

const std::vector<OptionRule>& Rules() {
    static const std::vector<OptionRule> kRules = {
        {"link", true, false, "a path",
         [](const std::string& v, SimOptions& o) {
             o.linkPath = v;
             return !v.empty();
         }},
        {"port", true, false, "a port number from 1 to 9",
         [](const std::string& v, SimOptions& o) {
             long long n = 0;
             o.portNumber = ParseInteger(v, 1, 9, n) ? static_cast<int>(n) : 0;
             return o.portNumber != 0;
         }},
        {"voltage-range", true, true, "a letter A to Z",
         [](const std::string& v, SimOptions& o) {
             return ParseLetter(v, o.target.voltage.letter);
         }},
        {"voltage", true, true, "a whole number of millivolts, 0 or more",
         [](const std::string& v, SimOptions& o) { return ParseValue(v, o.target.voltage.value); }},
        {"voltage-kind", true, true, "dc+, dc- or ac",
         [](const std::string& v, SimOptions& o) { return ParseKind(v, o.target.voltage.kind); }},
        {"current-range", true, true, "a letter A to Z",
         [](const std::string& v, SimOptions& o) {
             return ParseLetter(v, o.target.current.letter);
         }},
        {"current", true, true, "a whole number in the range's unit, 0 or more",
         [](const std::string& v, SimOptions& o) { return ParseValue(v, o.target.current.value); }},
        {"current-kind", true, true, "dc+, dc- or ac",
         [](const std::string& v, SimOptions& o) { return ParseKind(v, o.target.current.kind); }},
        {"input", true, true, "low or high",
         [](const std::string& v, SimOptions& o) {
             o.target.highCurrent = v == "high";
             return v == "low" || v == "high";
         }},
        {"drift", true, true, "a percentage from 0 to 100",
         [](const std::string& v, SimOptions& o) {
             return ParseSeconds(v, 0.0, o.driftPercent) && o.driftPercent <= 100.0;
         }},
        {"quiet-after", true, false, "a number of seconds, 0 or more",
         [](const std::string& v, SimOptions& o) {
             return ParseSeconds(v, 0.0, o.quietAfterSeconds);
         }},
        {"quiet-for", true, false, "a number of seconds above 0",
         [](const std::string& v, SimOptions& o) {
             return ParseSeconds(v, 0.0, o.quietForSeconds) && o.quietForSeconds > 0.0;
         }},
        {"replay", true, false, "a file name",
         [](const std::string& v, SimOptions& o) {
             o.replayPath = v;
             return !v.empty();
         }},
        {"frames", true, false, "a whole number of frames above 0",
         [](const std::string& v, SimOptions& o) {
             return ParseInteger(v, 1, std::numeric_limits<long long>::max(), o.frameLimit);
         }},
        {"loop", false, false, "",
         [](const std::string&, SimOptions& o) {
             o.loop = true;
             return true;
         }},
        {"fast", false, false, "",
         [](const std::string&, SimOptions& o) {
             o.fast = true;
             return true;
         }},
    };
    return kRules;
}

const char* KindName(SignalKind kind) {
    switch (kind) {
        case SignalKind::kSteadyPositive:
            return "dc+";
        case SignalKind::kSteadyNegative:
            return "dc-";
        case SignalKind::kAlternating:
            return "ac";
    }
    return "?";
}

}  // namespace

SimParse ParseSimOptions(const std::vector<std::string>& args, SimOptions& options,
                         std::string& error) {
    const std::vector<OptionRule>& rules = Rules();
    // getopt_long's value for rule i is kFirstRule + i, above every short option character.
    constexpr int kFirstRule = 256;
    constexpr int kVersion = kFirstRule - 1;
    std::vector<option> table;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        table.push_back({rules[i].name, rules[i].takesValue ? required_argument : no_argument,
                         nullptr, kFirstRule + static_cast<int>(i)});
    }
    table.push_back({"help", no_argument, nullptr, 'h'});
    table.push_back({"version", no_argument, nullptr, kVersion});
    table.push_back({});
    const auto nameOf = [&](int value) -> std::string {
        for (const option& o : table) {
            if (o.name != nullptr && o.val == value) {
                return std::string("--") + o.name;
            }
        }
        return {};
    };

    GetoptWords words("tolvexusb-sim", args);
    const int argc = words.Count();

    SimOptions parsed;
    std::string signalOption;
    bool quietAfterGiven = false;
    bool quietForGiven = false;
    // 0 makes glibc start afresh, so that a second parse in the same process works too. "+":
    // the first word that is no option ends the options; ":": no messages of getopt's own.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int at = optind == 0 ? 1 : optind;
        const int got = getopt_long(argc, words.Vector(), "+:h", table.data(), nullptr);
        if (got == -1) {
            break;
        }
        if (got == 'h') {
            return SimParse::kHelp;
        }
        if (got == kVersion) {
            return SimParse::kVersion;
        }
        if (got == ':') {
            const OptionRule& rule = rules[static_cast<std::size_t>(optopt - kFirstRule)];
            error = nameOf(optopt) + " needs " + rule.expected;
            return SimParse::kError;
        }
        if (got == '?') {
            // A known option given a value it does not take, or no option of ours at all.
            const std::string name = nameOf(optopt);
            error = name.empty() ? "unknown option " + args[static_cast<std::size_t>(at - 1)]
                                 : name + " takes no value";
            return SimParse::kError;
        }
        const OptionRule& rule = rules[static_cast<std::size_t>(got - kFirstRule)];
        const std::string value = optarg != nullptr ? optarg : "";
        if (!rule.apply(value, parsed)) {
            error = nameOf(got) + " needs " + rule.expected + ", not '" + value + "'";
            return SimParse::kError;
        }
        const std::string_view name = rule.name;
        if (rule.describesSignal) {
            signalOption = nameOf(got);
        }
        quietAfterGiven |= name == "quiet-after";
        quietForGiven |= name == "quiet-for";
    }
    if (optind < argc) {
        error = "unknown option " + args[static_cast<std::size_t>(optind - 1)];
        return SimParse::kError;
    }
    if (quietAfterGiven != quietForGiven) {
        error = "--quiet-after and --quiet-for go together";
        return SimParse::kError;
    }
    if (parsed.loop && parsed.replayPath.empty()) {
        error = "--loop needs --replay";
        return SimParse::kError;
    }
    if (!parsed.replayPath.empty() && !signalOption.empty()) {
        error = signalOption + " does not apply to --replay, which sends the file as it is";
        return SimParse::kError;
    }
    options = parsed;
    return SimParse::kRun;
}

std::string CheckSimTargets(const SimOptions& options) {
    if (!options.replayPath.empty()) {
        return {};
    }
    const FrameTarget& t = options.target;
    const EncodedFrame e = EncodeFrame(t);
    if (e.voltage != t.voltage.value) {
        return "voltage " + std::to_string(t.voltage.value) + " cannot be sent exactly in range " +
               t.voltage.letter + " as " + KindName(t.voltage.kind) + "; nearest is " +
               std::to_string(e.voltage);
    }
    if (e.current != t.current.value) {
        return "current " + std::to_string(t.current.value) + " cannot be sent exactly in range " +
               t.current.letter + " as " + KindName(t.current.kind) + "; nearest is " +
               std::to_string(e.current);
    }
    return {};
}

std::string SimUsage() {
    return R"(Usage: tolvexusb-sim [options]
Simulated volt/ampere meter on a pseudo-terminal. Prints the device path on the first line of
standard output, then streams frames at the meter's pace (19200 baud, 8N1) until stopped.

Where it appears:
  --link PATH           also make a symlink PATH to the device (removed at exit)
  --port N              also make the per-user link com<N> (N 1..9) in
                        $XDG_CONFIG_HOME/Halvorn/ (default ~/.config/Halvorn/), so the
                        program's port N opens the simulator
                        An existing link is replaced only when it is left over from an ended
                        simulator (it points to a pseudo-terminal that is gone).

What it sends (defaults: range C, 2658 mV dc+; range A, low input, 200 ac):
  --voltage-range L     voltage range letter (A..H are the meter's ranges)
  --voltage MV          voltage in millivolts (for other letters: the bare RMS number)
  --voltage-kind K      dc+ (steady positive), dc- (steady negative) or ac (alternating)
  --current-range L     current range letter (A..D are the meter's ranges)
  --input low|high      current input: low (600 mA) or high (2 A)
  --current N           current in the range's unit (e.g. 0.01 mA for A and B on the low input)
  --current-kind K      dc+, dc- or ac
  --drift P             let both values wander slowly by up to P percent (default 0)
  Ranges E..H show only multiples of their step; a value that cannot be sent exactly is refused.

How it sends:
  --quiet-after S       after S seconds of sending, go quiet as an unplugged meter would...
  --quiet-for S         ...for S seconds, then resume (both or neither)
  --replay FILE         send the raw bytes of FILE instead, at the same pace, then stop
  --loop                with --replay: start the file again at its end
  --frames N            stop after N complete frames
  --fast                no pacing: as fast as the reader takes it
  --help                show this text
  --version             print the version and exit

Before it exits it waits until a reader has taken every byte sent (up to 1 s without progress).
SIGINT and SIGTERM end it cleanly. Bad options: a one-line message and exit status 2.
)";
}
