// SPDX-License-Identifier: MIT
#include "tools/decode_live.h"

#include <time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "port/meter_port.h"
#include "port/port_diagnosis.h"
#include "session/meter_session.h"
#include "tools/decode_live_log.h"
#include "tools/decode_output.h"
#include "tools/decode_writer.h"

#ifdef TOLVEX_DECODE_HISTORY
#include "history/history_sink.h"
#endif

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

// The window's status period: the store writes one transaction per tick.
constexpr std::chrono::milliseconds kStatusPeriod(1200);

#ifdef TOLVEX_DECODE_HISTORY
// The store the readings go into, or none. It deletes nothing old: how long to keep them is the
// window's setting, which this program does not read.
std::unique_ptr<CHistorySink> OpenHistory(const DecodeOptions& options) {
    if (options.noHistory) {
        return nullptr;
    }
    return std::make_unique<CHistorySink>(
        options.historyPath.empty() ? DefaultHistoryPath() : options.historyPath,
        [](const std::string& text) {
            std::fprintf(stderr, "tolvexusb-decode: %s\n", text.c_str());
        });
}
#endif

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
        {options.meterName.empty() ? "port " + std::to_string(options.port) : options.meterName,
         CMeterPort::DevicePathFor(options.port)});
#ifdef TOLVEX_DECODE_HISTORY
    const std::unique_ptr<CHistorySink> history = OpenHistory(options);
    if (history) {
        session.AddSink(*history);
    }
#endif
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
    auto nextTick = std::chrono::steady_clock::now() + kStatusPeriod;
    while (stopRequested == 0 && output.Intact()) {
        session.OnPollTick();
        if (port.GetState() != PortState::kReady) {
            Pause(std::chrono::milliseconds(100));
        }
        if (const auto now = std::chrono::steady_clock::now(); now >= nextTick) {
            session.OnStatusTick();
            nextTick = now + kStatusPeriod;
        }
    }
#ifdef TOLVEX_DECODE_HISTORY
    // Every reading so far into the store before the end.
    if (history) {
        session.RemoveSink(*history);
        history->Close();
    }
#endif
    if (output.Intact()) {
        writer.Finish();
    }
    return output.Flush() ? 0 : output.FailureStatus();
}
