// SPDX-License-Identifier: MIT
// The real programs and one history store, each a child process on a pseudo-terminal meter: the
// window stopped by a signal keeps every reading, killed it loses at most one status tick, and a
// window and a headless decoder on another port write one store side by side.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/stored_meter.h"
#include "tests/support/test_profile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrameOnWire = 1 + kFrameSize;

// The window on the offscreen platform, its profile choosing `port`.
std::unique_ptr<ChildProgram> StartWindow(const TestProfile& profile, int port) {
    const std::string conf = "[TolvexUSB]\nPort=" + std::to_string(port) + "\n";
    std::FILE* file = std::fopen((profile.HalvornDir() + "/tolvexusb.conf").toLocal8Bit(), "wb");
    std::fputs(conf.c_str(), file);
    std::fclose(file);
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return std::make_unique<ChildProgram>(QStringLiteral(TOLVEX_APP_PATH), QStringList{}, env,
                                          profile.WorkDir());
}

std::unique_ptr<ChildProgram> StartDecoder(const TestProfile& profile, int port) {
    return std::make_unique<ChildProgram>(QStringLiteral(DECODE_TOOL),
                                          QStringList{"--port", QString::number(port)},
                                          QProcessEnvironment{}, profile.WorkDir());
}

// True once the program holds the pseudo-terminal open: frames sent before would be flushed.
bool WaitUntilHolding(const ChildProgram& program, const Pty& line) {
    const fs::path fds = "/proc/" + std::to_string(program.Pid()) + "/fd";
    return QTest::qWaitFor(
        [&] {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(fds, error)) {
                if (fs::read_symlink(entry.path(), error) == line.SlavePath()) {
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
}

int UnreadBytes(const Pty& line) {
    int pending = 0;
    return ::ioctl(line.SlaveFd(), FIONREAD, &pending) == 0 ? pending : 0;
}

TEST(StoreProcess, TheWindowStoppedBySignalKeepsEveryReading) {
    for (const int stop : {SIGTERM, SIGINT}) {
        TestProfile profile;
        Pty line;
        profile.LinkPort(5, line.SlavePath());
        const auto window = StartWindow(profile, 5);
        ASSERT_TRUE(WaitUntilHolding(*window, line)) << window->ErrorOutput();
        // Fewer than a tick's worth after the last tick: only the stop hands them over.
        for (int n = 0; n < 9; ++n) {
            line.Write(NumberedFrame(n));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return line.AllTaken(); }, kWaitMs));
        window->Signal(stop);
        EXPECT_EQ(window->Wait(), 0) << stop;
        EXPECT_EQ(StoredVoltages(profile.DefaultStore(), "port 5"), NumberedVoltages(9)) << stop;
        EXPECT_EQ(window->ErrorOutput(), "");
    }
}

TEST(StoreProcess, TheWindowKilledAtRandomLosesAtMostOneStatusTick) {
    std::mt19937 random(1200);
    for (int run = 0; run < 10; ++run) {
        TestProfile profile;
        Pty line;
        profile.LinkPort(5, line.SlavePath());
        const auto window = StartWindow(profile, 5);
        ASSERT_TRUE(WaitUntilHolding(*window, line));
        const auto killAt =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(std::uniform_int_distribution<int>(1500, 4000)(random));
        const int sent =
            SendAtPace(line, 0, [&] { return std::chrono::steady_clock::now() >= killAt; });
        window->Signal(SIGKILL);
        EXPECT_EQ(window->Wait(), ChildProgram::kKilled);
        // Whole frames the window had read; one it was reading may have been cut short.
        const int taken = sent - (UnreadBytes(line) + kFrameOnWire - 1) / kFrameOnWire;
        const auto stored = StoredVoltages(profile.DefaultStore(), "port 5");
        const auto kept = static_cast<int>(stored.size());
        EXPECT_LE(kept, taken) << run;
        EXPECT_GE(kept, taken - 7) << run << ": read " << taken;
        EXPECT_EQ(stored, NumberedVoltages(kept)) << run;
    }
}

TEST(StoreProcess, AWindowAndADecoderOnAnotherPortWriteOneStore) {
    TestProfile profile;
    Pty windowLine, decoderLine;
    profile.LinkPort(1, windowLine.SlavePath());
    profile.LinkPort(2, decoderLine.SlavePath());
    const auto window = StartWindow(profile, 1);
    const auto decoder = StartDecoder(profile, 2);
    ASSERT_TRUE(WaitUntilHolding(*window, windowLine));
    ASSERT_TRUE(WaitUntilHolding(*decoder, decoderLine));
    constexpr int kFrames = 25;  // four status ticks and more, both at once
    int n = 0;
    SendAtPace(windowLine, 0, [&] {
        if (n < kFrames) {
            decoderLine.Write(NumberedFrame(n));
        }
        return n++ >= kFrames;
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return windowLine.AllTaken() && decoderLine.AllTaken(); }, kWaitMs));
    decoder->WaitForLines(kFrames);
    window->Signal(SIGTERM);
    decoder->Signal(SIGTERM);
    EXPECT_EQ(window->Wait(), 0);
    EXPECT_EQ(decoder->Wait(), 0);
    EXPECT_EQ(window->ErrorOutput() + decoder->ErrorOutput(), "");
    std::string windowDevice, decoderDevice;
    EXPECT_EQ(StoredVoltages(profile.DefaultStore(), "port 1", &windowDevice),
              NumberedVoltages(kFrames));
    EXPECT_EQ(StoredVoltages(profile.DefaultStore(), "port 2", &decoderDevice),
              NumberedVoltages(kFrames));
    EXPECT_EQ(windowDevice, profile.LinkPath(1).toStdString());
    EXPECT_EQ(decoderDevice, profile.LinkPath(2).toStdString());
}

}  // namespace
