// SPDX-License-Identifier: MIT
// Alarm commands on Windows, under Wine: started through the system's cmd.exe with the alarm's
// facts in the environment, and checked when the user sets them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "alarms/alarm_command.h"
#include "alarms/command_check.h"

namespace {

namespace fs = std::filesystem;

class AlarmCommandTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("tolvex-alarm-" + std::to_string(::GetCurrentProcessId()) +
                                         "-" + std::to_string(std::random_device()()));
        ASSERT_TRUE(fs::create_directory(folder_));
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    // Waits until every command has ended and returns what failed.
    static std::vector<std::string> WaitForAll(CAlarmCommands& commands) {
        std::vector<std::string> failures;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (commands.Running() > 0 && std::chrono::steady_clock::now() < until) {
            for (std::string& failure : commands.Reap()) {
                failures.push_back(std::move(failure));
            }
            if (commands.Running() > 0) {
                std::this_thread::yield();
            }
        }
        EXPECT_EQ(commands.Running(), 0u);
        return failures;
    }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

// Names a user or a meter could give, made to break out of a command line. Built whole: the
// cross compiler warns of a false overlap when a short text is assigned to a field.
AlarmFacts Hostile() {
    return {"rise",
            "voltage",
            "low",
            "3",
            "2.95",
            "V",
            "2027-01-02T10:00:00.000Z",
            "bench\" & echo x > pwned1.txt & \"",
            "COM5 | echo y > pwned2.txt %PATH%"};
}

TEST_F(AlarmCommandTest, HostileFactsReachTheCommandAsTheyAreAndRunNothing) {
    CAlarmCommands commands;
    // `set PREFIX` lists the variables as they are, never as a line to run.
    const std::string command = "cd /d \"" + folder_.string() + "\" && set TOLVEX_> facts.txt";
    ASSERT_EQ(commands.Run(command, Hostile()), "");
    EXPECT_TRUE(WaitForAll(commands).empty());
    const std::string listed = Read(folder_ / "facts.txt");
    const AlarmFacts facts = Hostile();
    EXPECT_NE(listed.find("TOLVEX_METER=" + facts.meter + "\r\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("TOLVEX_METER_DEVICE=" + facts.device + "\r\n"), std::string::npos)
        << listed;
    EXPECT_NE(listed.find("TOLVEX_ALARM_VALUE=2.95\r\n"), std::string::npos) << listed;
    for (const char* planted : {"pwned1.txt", "pwned2.txt"}) {
        EXPECT_FALSE(fs::exists(folder_ / planted)) << planted;
    }
}

// The facts and the command go to the system in UTF-16: a meter's name outside ASCII arrives
// whole, whatever the program's code page.
TEST_F(AlarmCommandTest, ANameOutsideAsciiReachesTheCommandWhole) {
    AlarmFacts facts = Hostile();
    facts.meter = std::string("Z\u00e4hler \u03a9");
    CAlarmCommands commands;
    ASSERT_EQ(
        commands.Run("if \"%TOLVEX_METER%\"==\"Z\u00e4hler \u03a9\" (exit 0) else (exit 7)", facts),
        "");
    EXPECT_EQ(WaitForAll(commands), std::vector<std::string>{});
}

TEST_F(AlarmCommandTest, AMissingOrFailingCommandIsToldAndNothingWaitsForIt) {
    CAlarmCommands commands;
    ASSERT_EQ(commands.Run("tolvex-no-such-command-here", Hostile()), "");
    ASSERT_EQ(commands.Run("exit 3", Hostile()), "");
    ASSERT_EQ(commands.Run("exit 0", Hostile()), "");
    std::vector<std::string> failures = WaitForAll(commands);
    std::sort(failures.begin(), failures.end());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("\"exit 3\" failed with status 3."), std::string::npos);
    EXPECT_NE(failures[1].find("could not be run: not found"), std::string::npos) << failures[1];
}

TEST(CommandFault, SaysWhenTheProgramIsNotThere) {
    const struct {
        const char* command;
        const char* fault;  // empty: may run
    } cases[] = {
        {"   ", "The command is empty."},
        {"cmd /c exit 0", ""},
        {"echo alarm", ""},  // cmd.exe's own
        {"ECHO alarm", ""},
        {"%ComSpec% /c exit 0", ""},  // left for cmd.exe to expand
        {"tolvex-no-such-program --now",
         "The command \"tolvex-no-such-program\" is not a program that can be run: no such "
         "program in the folders of PATH."},
        {"C:\\nowhere\\alarm.exe",
         "The command \"C:\\nowhere\\alarm.exe\" is not a program that can be run."},
        {"\"C:\\no where\\alarm.exe\" --now",
         "The command \"C:\\no where\\alarm.exe\" is not a program that can be run."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandFault(c.command), c.fault) << c.command;
    }
}

}  // namespace
