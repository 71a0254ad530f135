// SPDX-License-Identifier: MIT
#include "tools/sim_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "cli/option_reader.h"
#include "cli/usage_text.h"

namespace {

// Accepts a decimal number within lo to hi, both included, and leaves `out` alone on failure. The
// empty text is refused first because strtoll would read it as 0 with nothing left over.
bool ParseInteger(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Three separate refusals: errno catches numbers too large for long long, the end pointer
    // catches trailing text as in "12x", and the bounds do the rest.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

// Also reads the drift percentage, so nothing here is specific to time. There is no upper bound; a
// caller that needs one checks it afterwards. Fractions such as "0.5" are accepted.
bool ParseSeconds(const std::string& text, double lo, double& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The finiteness test refuses "inf" and "nan", which strtod reads without complaint; a nan
    // would also slip past the comparison with `lo`, as every such comparison is false.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo) {
        return false;
    }
    out = v;
    return true;
}

// Only the meter's own ranges: a simulated meter sends nothing a real one could not.
bool ParseLetter(const std::string& text, char last, char& out) {
    // Exactly one capital letter, from A up to `last`: with `last` at 'D', "D" passes while "E",
    // "d" and "AB" are refused.
    if (text.size() != 1 || text[0] < 'A' || text[0] > last) {
        return false;
    }
    out = text[0];
    return true;
}

// The match is exact, so "DC+" is refused. KindName holds the same spellings in the other
// direction, and the two must change together.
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
    // Bounding the number before the cast keeps the narrowing lossless: 2147483647 passes and
    // 2147483648 is refused.
    if (!ParseInteger(text, 0, std::numeric_limits<std::int32_t>::max(), v)) {
        return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
}

// One row per option. ParseSimOptions uses it to build the reader's table, to store the value and
// to word the complaint, so a new option needs a row here and a line in SimUsage.
struct SimRule {
    const char* name;  // after the "--"
    bool takesValue;
    bool describesSignal;  // meaningless with --replay
    const char* expected;  // what a bad value should have been
    // Returns false for a bad value, possibly after having written it; that does no harm because
    // the rows write to a working copy that is dropped on error.
    std::function<bool(const std::string&, SimOptions&)> apply;
};

const std::vector<SimRule>& Rules() {
    static const std::vector<SimRule> kRules = {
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
        {"voltage-range", true, true, "a range letter A to H",
         [](const std::string& v, SimOptions& o) {
             return ParseLetter(v, 'H', o.target.voltage.letter);
         }},
        {"voltage", true, true, "a whole number of millivolts, 0 or more",
         [](const std::string& v, SimOptions& o) { return ParseValue(v, o.target.voltage.value); }},
        {"voltage-kind", true, true, "dc+, dc- or ac",
         [](const std::string& v, SimOptions& o) { return ParseKind(v, o.target.voltage.kind); }},
        {"current-range", true, true, "a range letter A to D",
         [](const std::string& v, SimOptions& o) {
             return ParseLetter(v, 'D', o.target.current.letter);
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
        {"voltage-ramp", true, true, "a number of millivolts a minute",
         [](const std::string& v, SimOptions& o) {
             return ParseSeconds(v, -std::numeric_limits<double>::max(), o.voltageRampMvPerMinute);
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
    // Reached only by a value outside the enumerators. With no default case, a compiler that warns
    // about unhandled enumerators can point here when a kind is added.
    return "?";
}

}  // namespace

// Works in two passes: each word is handled on its own, then the combinations are checked once all
// are known, so the order of options does not matter. `options` is written only when the result is
// kRun; for help, version or an error it keeps what the caller passed in.
SimParse ParseSimOptions(const std::vector<std::string>& args, SimOptions& options,
                         std::string& error) {
    const std::vector<SimRule>& rules = Rules();
    // Rule i has id i; help and version come after them.
    const int help = static_cast<int>(rules.size());
    // With the 16 rules above, the rule ids run from 0 to 15, help is 16 and version is 17.
    const int version = help + 1;
    std::vector<OptionRule> table;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        table.push_back({rules[i].name, rules[i].takesValue, static_cast<int>(i)});
    }
    table.push_back({"help", false, help, 'h'});
    table.push_back({"version", false, version});

    SimOptions parsed;
    // Holds the last signal option seen, for the complaint about --replay: after "--voltage 5
    // --current 3" it is "--current". Empty means none was given.
    std::string signalOption;
    bool quietAfterGiven = false;
    bool quietForGiven = false;
    SimParse action = SimParse::kRun;
    // Handles one item from the reader: an option's id with its value, or an operand. A refusal
    // sets the complaint; nothing is printed here.
    const auto take = [&](int id, const std::string& value, std::string& complaint) {
        if (id == kOperand) {
            complaint = ExtraOperand(value);
            return OptionStep::kRefuse;
        }
        // Must be tested before the id is used as an index, because these two ids lie past the end
        // of the rules.
        if (id == help || id == version) {
            action = id == help ? SimParse::kHelp : SimParse::kVersion;
            return OptionStep::kEnd;
        }
        const SimRule& rule = rules[static_cast<std::size_t>(id)];
        const std::string option = std::string("--") + rule.name;
        // A repeated option simply overwrites the earlier value, so "--voltage 5 --voltage 7"
        // leaves 7.
        if (!rule.apply(value, parsed)) {
            complaint = option + " needs " + rule.expected + ", not '" + value + "'";
            return OptionStep::kRefuse;
        }
        // As a string_view, the name is compared by its text below; two plain char pointers would
        // be compared by address.
        const std::string_view name = rule.name;
        if (rule.describesSignal) {
            signalOption = option;
        }
        // The or-assignment keeps the flag set when other options follow.
        quietAfterGiven |= name == "quiet-after";
        quietForGiven |= name == "quiet-for";
        return OptionStep::kGoOn;
    };
    if (!ReadOptions(args, table, take, error)) {
        return SimParse::kError;
    }
    // Comes before the combination checks, so "--loop --help" shows the help instead of
    // complaining that --replay is absent.
    if (action != SimParse::kRun) {
        return action;
    }
    // True when exactly one of the two was given. Separate flags are needed because 0 is a valid
    // value for --quiet-after and so cannot stand for absence.
    if (quietAfterGiven != quietForGiven) {
        error = "--quiet-after and --quiet-for go together";
        return SimParse::kError;
    }
    if (parsed.loop && parsed.replayPath.empty()) {
        error = "--loop needs --replay";
        return SimParse::kError;
    }
    // Drift counts as a signal option as well, while pacing options such as --fast and --frames
    // can be combined with a replay.
    if (!parsed.replayPath.empty() && !signalOption.empty()) {
        error = signalOption + " does not apply to --replay, which sends the file as it is";
        return SimParse::kError;
    }
    options = parsed;
    return SimParse::kRun;
}

// Encodes the target and compares what the frame would read as with what was asked. An empty
// result means both values can be sent. Defaults are checked too, so choosing only a new range can
// be refused if the default value does not fit it.
std::string CheckSimTargets(const SimOptions& options) {
    if (!options.replayPath.empty()) {
        return {};
    }
    const FrameTarget& t = options.target;
    const EncodedFrame e = EncodeFrame(t);
    // Voltage is compared first, so when both values are out of reach only the voltage is
    // reported, and the current shows up on the next try.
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
    return R"(Usage: tolvexusb-sim [OPTION]...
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
  --voltage-range L     voltage range letter, A..H
  --voltage MV          voltage in millivolts
  --voltage-kind K      dc+ (steady positive), dc- (steady negative) or ac (alternating)
  --current-range L     current range letter, A..D
  --input low|high      current input: low (600 mA) or high (2 A)
  --current N           current in the range's unit (e.g. 0.01 mA for A and B on the low input)
  --current-kind K      dc+, dc- or ac
  --drift P             let both values wander slowly by up to P percent (default 0)
  --voltage-ramp MV     change the voltage by MV millivolts a minute, never below 0: a
                        negative MV falls as a battery discharging does (default 0)
  Ranges E..H show only multiples of their step; a value that cannot be sent exactly is refused.

How it sends:
  --quiet-after S       after S seconds of sending, go quiet as an unplugged meter would...
  --quiet-for S         ...for S seconds, then resume (both or neither)
  --replay FILE         send the raw bytes of FILE instead, at the same pace, then stop
  --loop                with --replay: start the file again at its end
  --frames N            stop after N complete frames
  --fast                no pacing: as fast as the reader takes it
  -h, --help            show this text and exit
  --version             print the version and exit

Before it exits it waits until a reader has taken every byte sent (up to 1 s without progress).
SIGINT and SIGTERM end it cleanly. Bad options: a message, a pointer to --help and exit
status 2.
)";
}
