// SPDX-License-Identifier: MIT
// The three programs answer their command lines alike, as a user meets them: each started by its
// full path, each answer checked for its exit status and the first lines it prints.

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"

namespace {

// Runs the command-line programs from tables of cases and compares what comes back with what each
// case expects. A case joins a program, its arguments and extra environment to an expected answer;
// small helpers build the usage, version and bad-use texts from the program's name. Expect passes
// each case to Run, which starts the program, waits for its end and returns an answer of the same
// type. Exit status and standard error must match in full, standard output only in the opening of
// its first line. Cases for the window program exist only when TOLVEX_APP_PATH is defined.
struct Program {
    const char* name;
    const char* path;
};

const Program kDecoder{"tolvexusb-decode", DECODE_TOOL};
const Program kSimulator{"tolvexusb-sim", SIM_TOOL};
#ifdef TOLVEX_APP_PATH
// Defined only under this condition, so each use of kWindow needs the same #ifdef.
const Program kWindow{"tolvexusb", TOLVEX_APP_PATH};
#endif

const std::string kStream = FIXTURES "/sample_stream.bin";

// Holds both the expected and the actual result. An empty expected firstLine accepts any standard
// output, because Run cuts the actual line to the expected length, here 0.
struct Answer {
    int status;
    std::string firstLine;  // of standard output, up to where it is given here
    std::string errors;     // all of standard error
};

struct Case {
    Program program;
    std::vector<std::string> arguments;
    Answer expected;
    // Defaults to empty so that most tables can leave it out.
    std::map<QString, QString> environment = {};
};

std::string TryHelp(const char* name) {
    return std::string("Try '") + name + " --help' for more information.\n";
}

// The closing space ends the name: "Usage: tolvexusb " does not match a line that begins "Usage:
// tolvexusb-decode ".
std::string Usage(const char* name) {
    return std::string("Usage: ") + name + " ";
}

// The space and TOLVEX_VERSION join as adjacent literals, so the macro must be a string literal.
std::string Version(const char* name) {
    return std::string(name) + " " TOLVEX_VERSION;
}

// Bad use is status 2 and exactly two lines on standard error. For tolvexusb-sim and "extra
// operand 'extra'" they are "tolvexusb-sim: extra operand 'extra'" and the --help hint.
Answer BadUse(const char* name, const std::string& complaint) {
    return {2, "", std::string(name) + ": " + complaint + "\n" + TryHelp(name)};
}

// What every program says to the same words.
std::vector<Case> CommonCases(const Program& p) {
    // The complaint about --bogus=1 repeats the whole word, while the one about --version=2 names
    // only the option. Help given before an unknown option wins: status 0 and no complaint.
    return {
        {p, {"-h"}, {0, Usage(p.name), ""}},
        {p, {"--help"}, {0, Usage(p.name), ""}},
        {p, {"--version"}, {0, Version(p.name), ""}},
        {p, {"--bogus"}, BadUse(p.name, "unrecognized option '--bogus'")},
        {p, {"--bogus=1"}, BadUse(p.name, "unrecognized option '--bogus=1'")},
        {p, {"--version=2"}, BadUse(p.name, "option '--version' doesn't allow an argument")},
        {p, {"--help", "--bogus"}, {0, Usage(p.name), ""}},
    };
}

Answer Run(const Case& c) {
    QStringList arguments;
    for (const std::string& a : c.arguments) {
        arguments << QString::fromStdString(a);
    }
    QProcessEnvironment environment;
    for (const auto& [name, value] : c.environment) {
        environment.insert(name, value);
    }
    ChildProgram program(QString::fromLatin1(c.program.path), arguments, environment);
    // Wait for the end before reading either stream, so that the texts compared are complete.
    const int status = program.Wait();
    const std::string out = program.Output();
    // Without a newline find gives npos, and substr then takes the whole output.
    Answer got{status, out.substr(0, out.find('\n')), program.ErrorOutput()};
    // Cut to the expected length, which makes the comparison a prefix match: with "/dev/pts/"
    // expected, "/dev/pts/7" is cut to its first 9 characters and matches. A shorter line stays as
    // it is and fails.
    got.firstLine = got.firstLine.substr(0, c.expected.firstLine.size());
    return got;
}

void Expect(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string what = c.program.name;
        for (const std::string& a : c.arguments) {
            what += " " + a;
        }
        // Puts the program and its arguments on each failure message, since all cases share the
        // same three checks. These are EXPECT, not ASSERT, so one bad case does not hide the ones
        // after it.
        SCOPED_TRACE(what);
        const Answer got = Run(c);
        EXPECT_EQ(got.status, c.expected.status);
        EXPECT_EQ(got.firstLine, c.expected.firstLine);
        EXPECT_EQ(got.errors, c.expected.errors);
    }
}

TEST(CommandLineVoice, EveryProgramAnswersHelpVersionAndUnknownOptionsAlike) {
    std::vector<Program> programs{kDecoder, kSimulator};
#ifdef TOLVEX_APP_PATH
    programs.push_back(kWindow);
#endif
    for (const Program& p : programs) {
        Expect(CommonCases(p));
    }
}

TEST(CommandLineVoice, MissingExtraAndBadValuesAreBadUse) {
    const char* d = kDecoder.name;
    const char* s = kSimulator.name;
    Expect({
        {kDecoder, {"--port"}, BadUse(d, "option '--port' requires an argument")},
        {kDecoder, {"a.bin", "b.bin"}, BadUse(d, "extra operand 'b.bin'")},
        {kDecoder, {"--port", "10"}, BadUse(d, "port must be a number from 1 to 9, got '10'")},
        {kDecoder, {"-x"}, BadUse(d, "invalid option -- 'x'")},
        {kDecoder,
         {"--s"},
         BadUse(d,
                "option '--s' is ambiguous; possibilities: '--separator' '--stats' '--since' "
                "'--start'")},
        {kSimulator, {"--port"}, BadUse(s, "option '--port' requires an argument")},
        {kSimulator, {"extra"}, BadUse(s, "extra operand 'extra'")},
        {kSimulator, {"--fast=yes"}, BadUse(s, "option '--fast' doesn't allow an argument")},
        // A simulated meter sends nothing a real one could not.
        {kSimulator,
         {"--voltage-range", "Z"},
         BadUse(s, "--voltage-range needs a range letter A to H, not 'Z'")},
        {kSimulator,
         {"--current-range", "E"},
         BadUse(s, "--current-range needs a range letter A to D, not 'E'")},
#ifdef TOLVEX_APP_PATH
        {kWindow, {"-platform"}, BadUse(kWindow.name, "option '-platform' requires an argument")},
        {kWindow, {"capture.bin"}, BadUse(kWindow.name, "extra operand 'capture.bin'")},
#endif
    });
}

TEST(CommandLineVoice, FileErrorsNameTheFileAndTheReason) {
    const std::string d = std::string(kDecoder.name) + ": ";
    const std::string s = std::string(kSimulator.name) + ": ";
    // The status tells how serious the failure is: 2 when the input cannot be read, 1 when the
    // image cannot be written, 0 when only the calibration is missing and decoding goes on without
    // it. /dev/full can be opened but refuses the data, so it reaches a later failure than the
    // path in a folder that does not exist.
    Expect({
        {kDecoder,
         {"/nonexistent/stream.bin"},
         {2, "", d + "cannot read /nonexistent/stream.bin: No such file or directory\n"}},
        {kDecoder, {"/"}, {2, "", d + "cannot read /: Is a directory\n"}},
        {kDecoder,
         {"--calibration", "/nonexistent/c.cal", "/dev/null"},
         {0, "",
          d + "cannot read /nonexistent/c.cal: No such file or directory; decoding "
              "uncalibrated\n"}},
        {kSimulator,
         {"--replay", "/nonexistent/stream.bin"},
         {2, "", s + "cannot read /nonexistent/stream.bin: No such file or directory\n"}},
#ifdef TOLVEX_APP_PATH
        {kDecoder,
         {"--plot", "/nonexistent/plot.png", kStream},
         {1, "", d + "cannot write the image /nonexistent/plot.png: No such file or directory\n"}},
        {kDecoder,
         {"--plot", "/dev/full", kStream},
         {1, "", d + "cannot write the image /dev/full: No space left on device\n"}},
#endif
    });
}

// Without XDG_RUNTIME_DIR (cron, su, ssh without a login session) as with it.
TEST(CommandLineVoice, AnOrdinaryRunWritesNothingOnStandardError) {
    // Must outlive the Expect call at the end, because the plot and the probe log are written into
    // its working folder.
    TestProfile profile;
    profile.UnplugPort(1);
    const std::map<QString, QString> noRuntimeFolder{{"XDG_RUNTIME_DIR", ""}};
    // The simulator's terminal number differs from run to run, so only the path before it is
    // expected.
    std::vector<Case> cases{
        {kDecoder, {kStream}, {0, "+ 2.65 V", ""}, noRuntimeFolder},
        {kSimulator, {"--fast", "--frames", "1"}, {0, "/dev/pts/", ""}, noRuntimeFolder},
    };
#ifdef TOLVEX_APP_PATH
    const QString plot = profile.WorkFile("plot.png");
    cases.push_back(
        {kDecoder, {"--plot", plot.toStdString(), kStream}, {0, "", ""}, noRuntimeFolder});
    // The window up to its first paint, where the probe ends it.
    cases.push_back({kWindow,
                     {},
                     {0, "", ""},
                     {{"XDG_RUNTIME_DIR", ""},
                      {"QT_QPA_PLATFORM", "offscreen"},
                      {"LD_PRELOAD", TOLVEX_UI_PROBE},
                      {"TOLVEX_PROBE_LOG", profile.WorkFile("probe.log")},
                      {"TOLVEX_PROBE_EXIT_ON_SHOWN", "1"}}});
#endif
    Expect(cases);
}

}  // namespace
