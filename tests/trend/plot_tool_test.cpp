// SPDX-License-Identifier: MIT
// tolvexusb-decode --plot as a user runs it, with no display at hand.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct PlotRun {
    int status;
    QString err;
};

PlotRun Plot(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No screen anywhere, and a platform that would need one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(DECODE_TOOL), arguments);
    tool.waitForFinished(60000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardError())};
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
    EXPECT_TRUE(lines[0].contains("capture.png"));
}

}  // namespace
