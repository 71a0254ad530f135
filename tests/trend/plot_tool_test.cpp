// SPDX-License-Identifier: MIT
// tolvexusb-decode --plot as a user runs it, with no display at hand.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>

#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"

#include "tests/support/child_program.h"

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
                    struct sigaction byDefault {};
                    byDefault.sa_handler = SIG_DFL;
                    ::sigaction(SIGXFSZ, &byDefault, nullptr);
                    const rlimit fileSize{sizeLimit, sizeLimit};
                    ::setrlimit(RLIMIT_FSIZE, &fileSize);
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

}  // namespace
