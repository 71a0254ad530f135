// SPDX-License-Identifier: MIT
#include "tools/decode_live.h"

#include <time.h>

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>

#include "meter/frame_assembler.h"
#include "port/meter_port.h"
#include "port/port_diagnosis.h"
#include "tools/decode_clock.h"
#include "tools/decode_output.h"
#include "tools/decode_writer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int /*signal*/) {
    stopRequested = 1;
}

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a pending wait should end so the loop sees the flag.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Pause(std::chrono::milliseconds length) {
    const timespec ts{0, static_cast<long>(length.count()) * 1000000L};
    nanosleep(&ts, nullptr);
}

// The refused-settings warnings, one line each on standard error.
class CStderrWarnings : public IPortWarnings {
  public:
    explicit CStderrWarnings(std::string where) : where_(std::move(where)) {}
    void ShowWarning(const QString& text) override {
        std::fprintf(stderr, "tolvexusb-decode: %s: %s\n", where_.c_str(),
                     text.toLocal8Bit().constData());
    }

  private:
    std::string where_;
};

}  // namespace

int DecodeLivePort(int argc, char** argv, const DecodeOptions& options,
                   const CalibrationTable& calibration) {
    // QSerialPort wants an application object even without an event loop.
    QCoreApplication app(argc, argv);
    InstallStopHandlers();

    const std::string path =
        QFile::encodeName(CMeterPort::DevicePathFor(options.port)).toStdString();
    const std::string where = "port " + std::to_string(options.port) + " (" + path + ")";
    CStderrWarnings warnings(where);
    CMeterPort port(&warnings);
    port.OpenPort(options.port);
    if (port.GetState() == kPortNotOpen) {
        std::fprintf(stderr, "tolvexusb-decode: cannot open port %d: %s\n", options.port,
                     DescribeUnopenedDevice(path).c_str());
        return 1;
    }
    if (port.GetState() != kPortReady) {
        return 1;  // the warnings said why
    }

    CStandardOutput output;
    CFrameWriter writer(options, calibration, true);
    std::string stamp;
    CFrameAssembler assembler([&](const Frame& frame) {
        if (output.Intact()) {
            writer.WriteFrame(frame, stamp);
            // Each line as it arrives, also into a pipe or file.
            output.Flush();
        }
    });

    bool lost = false;
    while (stopRequested == 0 && output.Intact()) {
        const int n = port.ReadBytes();
        if (n > 0) {
            stamp = FormatLocalTime(std::chrono::system_clock::now());
            for (int i = 0; i < n; ++i) {
                assembler.FeedByte(port.ByteAt(i));
            }
            continue;
        }
        if (port.GetState() == kPortReady) {
            continue;  // ReadBytes waited for the line; nothing arrived
        }
        if (!lost) {
            lost = true;
            std::fprintf(stderr, "tolvexusb-decode: %s: device gone; waiting for it to return\n",
                         where.c_str());
        }
        port.RetryLostPort();
        if (port.GetState() == kPortReady) {
            lost = false;
            std::fprintf(stderr, "tolvexusb-decode: %s: device back\n", where.c_str());
        } else {
            Pause(std::chrono::milliseconds(100));
        }
    }
    if (output.Intact()) {
        writer.Finish();
    }
    return output.Flush() ? 0 : output.FailureStatus();
}
