// SPDX-License-Identifier: MIT
// tolvexusb-decode --plot as a user runs it, with no display at hand.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/child_program.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_profile.h"
#include "tools/frame_encoder.h"

namespace {

struct PlotRun {
    int status;
    QString err;
};

PlotRun Plot(const QStringList& arguments) {
    QProcessEnvironment env;
    // No screen anywhere, and a platform that would need one.
    env.insert(QStringLiteral("DISPLAY"), QString());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ChildProgram tool(QStringLiteral(DECODE_TOOL), arguments, env);
    const int status = tool.Wait(60000);
    return {status >= 0 ? status : -1, QString::fromLocal8Bit(tool.ErrorOutput().c_str())};
}

// How many pixels are near `color`.
int PixelsLike(const QImage& image, QColor color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) +
                                 qAbs(c.blue() - color.blue()) <
                             30
                         ? 1
                         : 0;
        }
    }
    return count;
}

TEST(PlotTool, DrawsBothChannelsIntoAPngWithoutADisplay) {
    QTemporaryDir dir;
    const QString png = dir.filePath("capture.png");
    const PlotRun run = Plot({"--plot", png, QStringLiteral(FIXTURES "/sample_stream.bin")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1200);
    EXPECT_GE(image.height(), 600);
    // Lines and axes in the voltage blue and the current red.
    EXPECT_GT(PixelsLike(image, QColor(0x1f, 0x5f, 0xbf)), 200);
    EXPECT_GT(PixelsLike(image, QColor(0xc8, 0x3c, 0x1e)), 200);
}

TEST(PlotTool, AnImageThatCannotBeWrittenIsOneLineAndStatusOne) {
    QTemporaryDir dir;
    const PlotRun run = Plot({"--plot", dir.filePath("no/such/folder/capture.png"),
                              QStringLiteral(FIXTURES "/sample_stream.bin")});
    EXPECT_EQ(run.status, 1);
    const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts).filter("tolvexusb-decode");
    ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
    EXPECT_EQ(lines[0].toStdString(), "tolvexusb-decode: cannot write the image " +
                                          dir.filePath("no/such/folder/capture.png").toStdString() +
                                          ": No such file or directory");
}

// A target the image cannot be written to: it stays as it was, one line says why, status 1. A
// named pipe that nobody reads is refused at once instead of waiting for a reader.
TEST(PlotTool, AnImageThatCannotBeWrittenLeavesTheTargetAsItWas) {
    const struct {
        const char* name;
        // Makes the target; false when this machine does not let the test make it.
        std::function<bool(const QByteArray& path)> make;
        rlim_t sizeLimit;  // of the files the tool writes, 0 for none
        const char* reason;
    } cases[] = {
        // As when the disk is full: the new image does not fit.
        {"old image past the size limit",
         [](const QByteArray& path) {
             QFile old(QFile::decodeName(path));
             return old.open(QIODevice::WriteOnly) && old.write("old image") == 9;
         },
         4096, "File too large"},
        {"named pipe without a reader",
         [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }, 0,
         "Is a named pipe without a reader"},
        // The numbers of /dev/full; making a node needs root.
        {"device node",
         [](const QByteArray& path) {
             return ::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
         },
         0, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestProfile profile;
        const QString path = profile.WorkFile(QStringLiteral("capture.png"));
        const QByteArray name = QFile::encodeName(path);
        if (!c.make(name)) {
            std::printf("skipped %s: %s (a node needs root)\n", c.name, std::strerror(errno));
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(name.constData(), &before), 0);
        const rlim_t sizeLimit = c.sizeLimit;
        // In the child, between fork and exec: plain system calls only.
        ChildProgram tool(
            QStringLiteral(DECODE_TOOL),
            {QStringLiteral("--plot"), path, QStringLiteral(FIXTURES "/sample_stream.bin")}, {}, {},
            [sizeLimit] {
                if (sizeLimit != 0) {
                    LimitFileSizeInChild(sizeLimit);
                }
            });
        const int status = tool.Wait();
        ASSERT_NE(status, ChildProgram::kKilled) << "ended by a signal";
        EXPECT_EQ(status, 1) << ChildProgram::kRunning << ": still running";
        const QStringList lines = QString::fromStdString(tool.ErrorOutput())
                                      .split('\n', Qt::SkipEmptyParts)
                                      .filter("tolvexusb-decode");
        EXPECT_EQ(lines.join('\n').toStdString(), "tolvexusb-decode: cannot write the image " +
                                                      name.toStdString() + ": " + c.reason);
        struct stat after {};
        ASSERT_EQ(::lstat(name.constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the target was replaced";
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(profile.WorkDirListing(), "capture.png") << "a temporary file was left";
    }
}

// The peak resident memory of process `pid` so far, in KiB, once it runs `program`; 0 before.
long PeakMemoryKb(qint64 pid, const std::filesystem::path& program) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    // Between fork and exec the child is still a copy of this test.
    if (std::filesystem::read_symlink(proc / "exe", error) != program) {
        return 0;
    }
    std::ifstream status(proc / "status");
    for (std::string key; status >> key;) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// A long capture in which one frame in nine has no current value (an unknown range letter): the
// plot is drawn in bounded memory, and well within a generous time. Drawn from every reading kept,
// such a capture took 180 MB for 40,000 frames and did not end for a day's.
TEST(PlotTool, ACaptureWithFramesWithoutACurrentIsDrawnInBoundedTimeAndMemory) {
    constexpr int kFrames = 100000;
    // A plot that keeps its memory whatever the length takes about 41 MB here.
    constexpr long kBoundKb = 100L * 1024;
    const TestProfile profile;
    const std::string capture = profile.WorkFile(QStringLiteral("day.bin")).toStdString();
    {
        FrameTarget measured;
        measured.voltage = {'D', 12000, SignalKind::kSteadyPositive};
        measured.current = {'C', 800, SignalKind::kSteadyPositive};
        FrameTarget noCurrent = measured;
        noCurrent.current.letter = 'X';
        std::string frames[2];
        for (int i = 0; i < 2; ++i) {
            const Frame frame = EncodeFrame(i == 0 ? measured : noCurrent).frame;
            frames[i] = std::string(1, static_cast<char>(kSyncByte)) +
                        std::string(reinterpret_cast<const char*>(frame.data()), frame.size());
        }
        std::ofstream out(capture, std::ios::binary);
        for (int i = 0; i < kFrames; ++i) {
            out << frames[i % 9 == 8 ? 1 : 0];
        }
        ASSERT_TRUE(out.good());
    }
    const QString png = profile.WorkFile(QStringLiteral("day.png"));
    ChildProgram tool(QStringLiteral(DECODE_TOOL),
                      {QStringLiteral("--plot"), png, QString::fromStdString(capture)});
    ASSERT_TRUE(tool.Started());
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical(DECODE_TOOL, error);
    long peakKb = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = ChildProgram::kRunning;
    while (status == ChildProgram::kRunning && peakKb <= kBoundKb &&
           std::chrono::steady_clock::now() < deadline) {
        peakKb = std::max(peakKb, PeakMemoryKb(tool.Pid(), program));
        status = tool.Wait(20);
    }
    ASSERT_LE(peakKb, kBoundKb) << "stopped at " << peakKb / 1024 << " MB";
    ASSERT_NE(status, ChildProgram::kRunning)
        << "not done in 2 minutes, at " << peakKb / 1024 << " MB";
    EXPECT_GT(peakKb, 0) << "its memory was never seen";
    EXPECT_EQ(status, 0) << tool.ErrorOutput();
    EXPECT_FALSE(QImage(png).isNull());
    std::printf("peak memory of --plot over %d frames: %ld MB\n", kFrames, peakKb / 1024);
}

}  // namespace
