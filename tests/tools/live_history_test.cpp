// SPDX-License-Identifier: MIT
// tolvexusb-decode --port writing the history store, as a child process on a pseudo-terminal:
// every reading in the store when it is stopped, at most one status tick lost when it is killed.

#include <gtest/gtest.h>
#include <signal.h>

#include <QStringList>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/stored_meter.h"
#include "tests/support/test_profile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPort = 4;

std::size_t LineCount(const std::string& text) {
    std::size_t lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

ChildProgram StartDecoder(const TestProfile& profile, QStringList args) {
    args << QStringLiteral("--port") << QString::number(kPort);
    return ChildProgram(QStringLiteral(DECODE_TOOL), args, {}, profile.WorkDir());
}

// Sends `count` frames, each once the one before has been printed.
void SendAndSee(ChildProgram& tool, const Pty& line, int count) {
    for (int n = 0; n < count; ++n) {
        line.Write(NumberedFrame(n));
        ASSERT_EQ(LineCount(tool.WaitForLines(n + 1)), static_cast<std::size_t>(n + 1));
    }
}

TEST(LiveHistory, EveryReadingPrintedIsInTheStoreWhenStopped) {
    for (const int stop : {SIGTERM, SIGINT}) {
        TestProfile profile;
        Pty line;
        profile.LinkPort(kPort, line.SlavePath());
        ChildProgram tool = StartDecoder(profile, {"--meter", "bench"});
        ASSERT_TRUE(tool.Started());
        // Fewer than a status tick's worth at the end, so the last ones are only in the hand-over
        // that the stop makes.
        SendAndSee(tool, line, 13);
        tool.Signal(stop);
        EXPECT_EQ(tool.Wait(), 0) << tool.ErrorOutput();
        std::string device;
        EXPECT_EQ(StoredVoltages(profile.DefaultStore(), "bench", &device), NumberedVoltages(13))
            << stop;
        EXPECT_EQ(device, profile.LinkPath(kPort).toStdString());
        EXPECT_EQ(tool.ErrorOutput(), "");
    }
}

TEST(LiveHistory, AnotherFileOrNone) {
    struct Case {
        QStringList args;
        bool inDefault, inOther;
    };
    TestProfile profile;
    const std::string other = profile.WorkFile(QStringLiteral("bench.sqlite")).toStdString();
    const Case cases[] = {
        {{"--history", QString::fromStdString(other)}, false, true},
        {{"--no-history"}, false, false},
        {{}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        fs::remove(profile.DefaultStore());
        fs::remove(other);
        Pty line;
        profile.LinkPort(kPort, line.SlavePath());
        ChildProgram tool = StartDecoder(profile, c.args);
        SendAndSee(tool, line, 3);
        tool.Signal(SIGTERM);
        EXPECT_EQ(tool.Wait(), 0) << tool.ErrorOutput();
        EXPECT_EQ(fs::exists(profile.DefaultStore()), c.inDefault);
        EXPECT_EQ(fs::exists(other), c.inOther);
        const std::string written = c.inDefault ? profile.DefaultStore() : other;
        if (c.inDefault || c.inOther) {
            EXPECT_EQ(StoredVoltages(written, "port 4"), NumberedVoltages(3));
        }
    }
}

// A store the program cannot write is said once on standard error; the readings go on being
// printed all the same.
TEST(LiveHistory, AStoreThatCannotBeWrittenIsSaidOnceAndDecodingGoesOn) {
    TestProfile profile;
    const std::string folder = profile.WorkFile(QStringLiteral("a-folder")).toStdString();
    fs::create_directory(folder);
    Pty line;
    profile.LinkPort(kPort, line.SlavePath());
    ChildProgram tool = StartDecoder(profile, {"--history", QString::fromStdString(folder)});
    SendAndSee(tool, line, 12);
    tool.Signal(SIGTERM);
    EXPECT_EQ(tool.Wait(), 0);
    const std::string said = tool.ErrorOutput();
    EXPECT_EQ(said.find("tolvexusb-decode: history store " + folder + " is a folder"), 0u) << said;
    EXPECT_EQ(said.find("is a folder", said.find("is a folder") + 1), std::string::npos) << said;
    EXPECT_TRUE(fs::is_directory(folder));
}

// Killed at random moments of a run at the meter's pace: what it printed is in the store but for
// at most the readings of one status tick (1.2 s, six readings) and the one on its way.
TEST(LiveHistory, KilledAtRandomLosesAtMostOneStatusTick) {
    std::mt19937 random(25);
    for (int run = 0; run < 10; ++run) {
        TestProfile profile;
        Pty line;
        profile.LinkPort(kPort, line.SlavePath());
        ChildProgram tool = StartDecoder(profile, {});
        const auto killAt =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(std::uniform_int_distribution<int>(1500, 4000)(random));
        SendAtPace(line, 0, [&] { return std::chrono::steady_clock::now() >= killAt; });
        tool.Signal(SIGKILL);
        EXPECT_EQ(tool.Wait(), ChildProgram::kKilled);
        const auto printed = static_cast<std::int64_t>(LineCount(tool.Output()));
        const std::vector<std::int32_t> stored = StoredVoltages(profile.DefaultStore(), "port 4");
        const auto kept = static_cast<std::int64_t>(stored.size());
        EXPECT_LE(kept, printed) << run;
        EXPECT_GE(kept, printed - 7) << run << ": printed " << printed;
        EXPECT_EQ(stored, NumberedVoltages(static_cast<int>(kept))) << run;
    }
}

}  // namespace
