// SPDX-License-Identifier: MIT
#include "tools/decode_live.h"

#include <time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "port/meter_port.h"
#include "port/port_diagnosis.h"
#include "session/meter_session.h"
#include "tools/decode_live_log.h"
#include "tools/decode_output.h"
#include "tools/decode_writer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int /*signal*/) {
    stopRequested = 1;
}

void InstallStopHandlers() {
#ifdef _WIN32
    // Ctrl+C and Ctrl+Break in the console.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGBREAK, RequestStop);
#else
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a pending wait should end so the loop sees the flag.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

void Pause(std::chrono::milliseconds length) {
    const timespec ts{0, static_cast<long>(length.count()) * 1000000L};
    nanosleep(&ts, nullptr);
}

}  // namespace

int DecodeLivePort(const DecodeOptions& options, const CalibrationTable& calibration) {
    InstallStopHandlers();

    // The port and what it maps to now: a link made while waiting changes it.
    const auto where = [&options] {
        return "port " + std::to_string(options.port) + " (" +
               CMeterPort::DevicePathFor(options.port) + ")";
    };
    CStandardOutput output;
    CFrameWriter writer(options, true);
    CLiveLog log(where, writer, output);
    CMeterPort port;
    CMeterSession session(port, log);
    session.AddSink(log);
    session.SetSeparator(options.separator);
    session.SetMeter(
        {"port " + std::to_string(options.port), CMeterPort::DevicePathFor(options.port)});
    session.UseCalibration(calibration);
    session.OpenPort(options.port);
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

    // The poll step as fast as the port's first-byte wait allows; a port that is not there is
    // asked again a little later.
    while (stopRequested == 0 && output.Intact()) {
        session.OnPollTick();
        if (port.GetState() != PortState::kReady) {
            Pause(std::chrono::milliseconds(100));
        }
    }
    if (output.Intact()) {
        writer.Finish();
    }
    return output.Flush() ? 0 : output.FailureStatus();
}
