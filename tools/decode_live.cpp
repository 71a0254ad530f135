// SPDX-License-Identifier: MIT
#include "tools/decode_live.h"

#include <time.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <span>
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
    void ShowWarning(const std::string& text) override {
        std::fprintf(stderr, "tolvexusb-decode: %s: %s\n", where_.c_str(), text.c_str());
    }

  private:
    std::string where_;
};

}  // namespace

int DecodeLivePort(const DecodeOptions& options, const CalibrationTable& calibration) {
    InstallStopHandlers();

    // The port and what it maps to now: a link made while waiting changes it.
    const auto where = [&options] {
        return "port " + std::to_string(options.port) + " (" +
               CMeterPort::DevicePathFor(options.port) + ")";
    };
    CStderrWarnings warnings(where());
    CMeterPort port(&warnings);
    port.OpenPort(options.port);
    if (port.GetState() == PortState::kNotConfigured) {
        return 1;  // the warnings said why
    }
    if (port.GetState() == PortState::kNotOpen) {
        std::fprintf(stderr, "tolvexusb-decode: %s: %s\n", where().c_str(),
                     DescribePortFault(port.Fault()).c_str());
        if (!port.IsRetrying()) {
            return 1;
        }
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

    bool waiting = port.GetState() != PortState::kReady;
    bool wasReady = !waiting;
    std::uint64_t connection = 0;
    while (stopRequested == 0 && output.Intact()) {
        port.RetryPort();
        if (port.GetState() != PortState::kReady) {
            if (!waiting) {
                waiting = true;
                std::fprintf(stderr,
                             "tolvexusb-decode: %s: device gone; waiting for it to return\n",
                             where().c_str());
            }
            Pause(std::chrono::milliseconds(100));
            continue;
        }
        if (waiting) {
            waiting = false;
            std::fprintf(stderr, "tolvexusb-decode: %s: device %s\n", where().c_str(),
                         wasReady ? "back" : "ready");
            wasReady = true;
        }
        if (port.ReadBytes() > 0) {
            stamp = FormatLocalTime(std::chrono::system_clock::now());
            // Bytes from before a reconnection never complete a frame with bytes after it.
            if (port.Connection() != connection) {
                connection = port.Connection();
                assembler.Reset();
            }
            const std::span<const std::uint8_t> bytes = port.Received();
            assembler.FeedBytes(bytes.data(), bytes.size());
        }
    }
    if (output.Intact()) {
        writer.Finish();
    }
    return output.Flush() ? 0 : output.FailureStatus();
}
