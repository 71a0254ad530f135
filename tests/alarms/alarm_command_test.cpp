// SPDX-License-Identifier: MIT
#include "alarms/alarm_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class AlarmCommandTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvex-alarm-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Waits until every command has ended and returns what failed.
    std::vector<std::string> WaitForAll(CAlarmCommands& commands) {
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
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

AlarmFacts Hostile() {
    AlarmFacts facts;
    facts.event = "rise";
    facts.channel = "voltage";
    facts.side = "low";
    facts.limit = "3";
    facts.value = "2.95";
    facts.unit = "V";
    facts.time = "2027-01-02T10:00:00.000Z";
    // Names a user or a meter could give, made to break out of a shell line.
    facts.meter = "bench'; touch pwned; echo '$(touch pwned2)`touch pwned3`";
    facts.device = "/dev/ttyUSB0\"; touch pwned4; \"";
    return facts;
}

TEST_F(AlarmCommandTest, HostileFactsReachTheCommandAsTheyAreAndRunNothing) {
    CAlarmCommands commands;
    const fs::path out = folder_ / "facts.txt";
    const std::string command = "cd '" + folder_.string() +
                                "' && printf '%s\\n' \"$TOLVEX_METER\" \"$TOLVEX_METER_DEVICE\" "
                                "\"$TOLVEX_ALARM_EVENT\" \"$TOLVEX_ALARM_VALUE\" > facts.txt";
    ASSERT_EQ(commands.Run(command, Hostile()), "");
    EXPECT_TRUE(WaitForAll(commands).empty());
    const AlarmFacts facts = Hostile();
    EXPECT_EQ(Read(out), facts.meter + "\n" + facts.device + "\nrise\n2.95\n");
    for (const char* planted : {"pwned", "pwned2", "pwned3", "pwned4"}) {
        EXPECT_FALSE(fs::exists(folder_ / planted)) << planted;
    }
}

TEST_F(AlarmCommandTest, AMissingOrFailingCommandIsToldAndNothingWaitsForIt) {
    CAlarmCommands commands;
    ASSERT_EQ(commands.Run("tolvex-no-such-command-here", Hostile()), "");
    ASSERT_EQ(commands.Run("exit 3", Hostile()), "");
    ASSERT_EQ(commands.Run("true", Hostile()), "");
    std::vector<std::string> failures = WaitForAll(commands);
    std::sort(failures.begin(), failures.end());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("\"exit 3\" failed with status 3."), std::string::npos);
    EXPECT_NE(failures[1].find("could not be run: not found"), std::string::npos);
}

// The meter's line and every file the program holds stay the program's own.
TEST_F(AlarmCommandTest, TheCommandGetsNoneOfTheProgramsOpenFiles) {
    const fs::path held = folder_ / "held.txt";
    std::ofstream keep(held);
    CAlarmCommands commands;
    const fs::path out = folder_ / "fds.txt";
    ASSERT_EQ(commands.Run("ls /proc/self/fd > '" + out.string() + "'", Hostile()), "");
    EXPECT_TRUE(WaitForAll(commands).empty());
    // 0, 1, 2, and the one ls opens to list the folder.
    std::istringstream listed(Read(out));
    int count = 0;
    for (std::string fd; listed >> fd;) {
        ++count;
    }
    EXPECT_LE(count, 4) << Read(out);
}

TEST(AlarmEnvironment, NamesEveryFact) {
    const std::vector<std::string> environment = AlarmEnvironment(Hostile());
    ASSERT_EQ(environment.size(), 9u);
    EXPECT_EQ(environment[0], "TOLVEX_ALARM_EVENT=rise");
    EXPECT_EQ(environment[6], "TOLVEX_ALARM_TIME=2027-01-02T10:00:00.000Z");
}

}  // namespace
