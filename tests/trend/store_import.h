// SPDX-License-Identifier: MIT
#pragma once
// History stores made as a user makes one from old captures: a capture of frames that read back
// as chosen values, imported with tolvexusb-decode --history FILE --start TIME CAPTURE.

#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdint>
#include <fstream>
#include <string>

#include "tests/support/child_program.h"
#include "tests/support/test_profile.h"
#include "tools/frame_encoder.h"

// The time of frame `n` of an import: the meter's pace, 394 bytes at 1920 bytes a second.
inline std::int64_t FrameTimeMs(std::int64_t startMs, std::int64_t n) {
    return startMs + n * 394 * 1000 / 1920;
}

// `frames` frames, frame n reading `millivolts + n` mV on range D and a steady 0.5 A on C.
inline std::string RisingCapture(const TestProfile& profile, const std::string& name,
                                 int millivolts, int frames) {
    std::string path = profile.WorkFile(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    for (int n = 0; n < frames; ++n) {
        FrameTarget target;
        target.voltage = {'D', millivolts + n, SignalKind::kSteadyPositive};
        target.current = {'C', 500, SignalKind::kSteadyPositive};
        target.highCurrent = true;
        const EncodedFrame encoded = EncodeFrame(target);
        EXPECT_TRUE(encoded.exact) << millivolts + n;
        out.put(static_cast<char>(kSyncByte));
        out.write(reinterpret_cast<const char*>(encoded.frame.data()), kFrameSize);
    }
    return path;
}

// Under the meter name `meter` (the decoder's "import" when empty).
inline void ImportCapture(const std::string& store, std::int64_t startMs,
                          const std::string& capture, const std::string& meter = {}) {
    const QString start =
        QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).toString(Qt::ISODateWithMs);
    QStringList args = {QStringLiteral("--history"), QString::fromStdString(store),
                        QStringLiteral("--start"), start, QString::fromStdString(capture)};
    if (!meter.empty()) {
        args << QStringLiteral("--meter") << QString::fromStdString(meter);
    }
    ChildProgram tool(QString::fromLatin1(DECODE_TOOL), args);
    ASSERT_EQ(tool.Wait(), 0) << tool.ErrorOutput();
}
