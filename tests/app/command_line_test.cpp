// SPDX-License-Identifier: MIT
// The command line and the display check, in the process and as a user meets them: the real
// program started with no display at all.

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "app/command_line.h"
#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"

namespace {

using Words = std::vector<std::string>;

// Checks how argument lists become a StartRequest, when a display counts as available, and what
// the built program prints and returns. The first two tests run tables of cases through
// ReadCommandLine and DisplayAvailable in this process; the last two start the program at
// TOLVEX_APP_PATH as a ChildProgram and compare its exit code and both output streams. Joined only
// labels the failing row.
StartRequest Read(const Words& words) {
    return ReadCommandLine(words);
}

std::string Joined(const Words& words) {
    std::string text;
    for (const std::string& w : words) {
        text += w + " ";
    }
    return text;
}

TEST(CommandLineTest, ActionsFromTheArguments) {
    const struct {
        Words arguments;
        StartAction action;
    } cases[] = {
        {{}, StartAction::kRunWindow},
        {{"--help"}, StartAction::kPrintHelp},
        {{"-h"}, StartAction::kPrintHelp},
        {{"--help-all"}, StartAction::kBadUse},
        {{"--version"}, StartAction::kPrintVersion},
        {{"-v"}, StartAction::kPrintVersion},
        {{"--bogus"}, StartAction::kBadUse},
        {{"-x"}, StartAction::kBadUse},
        {{"capture.bin"}, StartAction::kBadUse},
        // Qt's own options are the GUI application's business, not unknown ones.
        {{"-platform", "offscreen"}, StartAction::kRunWindow},
        {{"-style", "Fusion", "-reverse"}, StartAction::kRunWindow},
        {{"--style=Fusion"}, StartAction::kRunWindow},
        {{"-display", ":3"}, StartAction::kRunWindow},
        {{"-platform"}, StartAction::kBadUse},  // its value is missing
    };
    for (const auto& c : cases) {
        const StartRequest request = Read(c.arguments);
        EXPECT_EQ(request.action, c.action) << Joined(c.arguments);
        // The wording between the prefix and the closing hint depends on the mistake and is not
        // compared here; ProgramAnswersWithoutADisplay checks the full message for --bogus.
        if (c.action == StartAction::kBadUse) {
            EXPECT_TRUE(request.text.starts_with("tolvexusb: ")) << request.text;
            EXPECT_TRUE(request.text.ends_with("\nTry 'tolvexusb --help' for more information.\n"))
                << request.text;
        }
    }
    // TOLVEX_VERSION has to be a string literal, since the compiler joins it with its neighbours.
    EXPECT_EQ(Read({"--version"}).text, "tolvexusb " TOLVEX_VERSION "\n");
    const std::string help = Read({"--help"}).text;
    EXPECT_NE(help.find("--help"), std::string::npos) << help;
    EXPECT_NE(help.find("--version"), std::string::npos) << help;
    EXPECT_EQ(help.find("-platform name"), std::string::npos)
        << "Qt's options stay out of the list";
    // The value is kept whole, with the parameters after the colon.
    EXPECT_EQ(Read({"-platform", "vnc:size=800x600"}).platform, "vnc:size=800x600");
}

// The rows fix these rules: with no platform named, a non-empty DISPLAY or WAYLAND_DISPLAY is
// enough; WAYLAND_DISPLAY does not satisfy xcb, nor DISPLAY wayland; offscreen and vnc need
// neither. In a list one usable entry is enough, so "wayland;xcb" passes with only DISPLAY set. A
// -platform argument beats QT_QPA_PLATFORM in both directions.
TEST(CommandLineTest, DisplayAvailableForThePlatformQtWillLoad) {
    using Environment = std::map<std::string, QString>;
    const struct {
        Words arguments;
        Environment environment;
        bool available;
    } cases[] = {
        {{}, {}, false},  // ssh without -X
        {{}, {{"DISPLAY", ":0"}}, true},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{}, {{"DISPLAY", ""}}, false},
        {{"-display", ":1"}, {}, true},
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", "w"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
        {{"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}}, true},  // the argument wins
        {{"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
    };
    for (const auto& c : cases) {
        const StartRequest request = Read(c.arguments);
        // Answers from the row instead of the process environment. An unset name gives a null
        // QString, while the row that sets DISPLAY to "" gives an empty one; both must count as no
        // display.
        const auto lookup = [&](const char* name) {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? QString() : it->second;
        };
        std::string where = Joined(c.arguments);
        for (const auto& [name, value] : c.environment) {
            where += name + "=" + value.toStdString() + " ";
        }
        EXPECT_EQ(DisplayAvailable(request, lookup), c.available) << where;
    }
}

struct ProgramRun {
    int exitCode = -1;  // also when it crashed or hung
    std::string out;
    std::string err;
};

// The installed program's view: no display of any kind in its environment.
ProgramRun RunWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment unset;
    // These are the same variables that the rows of DisplayAvailableForThePlatformQtWillLoad vary;
    // one that is added there belongs here too.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        unset.insert(QString::fromLatin1(name), QString());
    }
    ChildProgram program(QStringLiteral(TOLVEX_APP_PATH), arguments, unset);
    ProgramRun run;
    const int status = program.Wait(30000);
    // A negative status leaves the run as constructed, with exit code -1 and empty texts. No test
    // expects -1, so the caller's exit code check fails.
    if (status < 0) {
        return run;
    }
    run.exitCode = status;
    run.out = program.Output();
    run.err = program.ErrorOutput();
    return run;
}

// Help, version and a bad option are answered although there is no display; only the run without
// arguments needs one. The exit codes keep the outcomes apart: 0 for an answer, 2 for bad use, 1
// for no display.
TEST(CommandLineTest, ProgramAnswersWithoutADisplay) {
    const ProgramRun help = RunWithoutDisplay({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const ProgramRun version = RunWithoutDisplay({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "tolvexusb " TOLVEX_VERSION "\n");

    const ProgramRun unknown = RunWithoutDisplay({"--bogus"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              "tolvexusb: unrecognized option '--bogus'\n"
              "Try 'tolvexusb --help' for more information.\n");

    const ProgramRun window = RunWithoutDisplay({});
    EXPECT_EQ(window.exitCode, 1) << window.err;
    // An exact match, so an extra line on the error stream, such as Qt's own complaint about a
    // platform plugin, fails the test.
    EXPECT_EQ(window.err, NoDisplayText());
}

// What run.sh asks before it decides between the meter and the demo: the port the window would
// open, through the same profile and links.
TEST(CommandLineTest, ShowPortPrintsTheStoredPortAndItsDevice) {
    TestProfile profile;
    const std::string profileFile = (profile.HalvornDir() + "/tolvexusb.conf").toStdString();
    const std::string link = profile.LinkPath(3).toStdString();
    // The target does not exist, yet the row for port 3 expects the path of the link itself: it is
    // printed without being resolved or opened.
    profile.LinkPort(3, "/nonexistent/ttyMeter");
    // A port without a link maps to /dev/ttyUSB and its number less one, so 7 gives /dev/ttyUSB6,
    // and with no profile port 1 gives /dev/ttyUSB0. Port 12 prints its number alone, with no
    // device after it.
    const struct {
        const char* stored;  // the profile's text; nullptr for no profile
        std::string line;
    } cases[] = {
        {nullptr, "1 /dev/ttyUSB0\n"},
        {"[TolvexUSB]\nPort=3\n", "3 " + link + "\n"},
        {"[TolvexUSB]\nPort=7\n", "7 /dev/ttyUSB6\n"},
        {"[TolvexUSB]\nPort=12\n", "12\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored == nullptr ? "no profile" : c.stored);
        // Clears the previous row's text, so that the row without a profile finds none whatever
        // its place in the table. The result is ignored because the file may not be there yet.
        std::remove(profileFile.c_str());
        if (c.stored != nullptr) {
            // The temporary stream closes at the end of this statement, so the text is on file
            // before the program starts.
            std::ofstream(profileFile) << c.stored;
        }
        ChildProgram program(QStringLiteral(TOLVEX_APP_PATH), {QStringLiteral("--show-port")});
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(program.Wait(), 0) << program.ErrorOutput();
        EXPECT_EQ(program.Output(), c.line);
        EXPECT_EQ(program.ErrorOutput(), "");
    }
}

}  // namespace
