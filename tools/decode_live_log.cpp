// SPDX-License-Identifier: MIT
#include "tools/decode_live_log.h"

#include <chrono>
#include <cstdio>

#include "tools/decode_clock.h"

// Turns what the session reports into text: port changes and warnings go to standard error, named
// as where_ puts it at that moment, and frames go through the writer to standard output. waiting_
// and wasReady_ carry the port's past from one ShowPortState call to the next, so a repeated state
// prints nothing.
void CLiveLog::ShowPortState(PortState state, const std::string& /*notReadyReason*/) {
    const bool ready = state == PortState::kReady;
    if (!started_) {
        started_ = true;
        waiting_ = !ready;
        wasReady_ = ready;
        return;
    }
    if (!ready && !waiting_) {
        waiting_ = true;
        std::fprintf(stderr, "tolvexusb-decode: %s: device gone; waiting for it to return\n",
                     where_().c_str());
    } else if (ready && waiting_) {
        waiting_ = false;
        std::fprintf(stderr, "tolvexusb-decode: %s: device %s\n", where_().c_str(),
                     wasReady_ ? "back" : "ready");
        // Set after the message, so a device missing at the start is first told as "ready" and
        // later returns as "back".
        wasReady_ = true;
    }
}

void CLiveLog::ShowWarning(const std::string& text) {
    std::fprintf(stderr, "tolvexusb-decode: %s: %s\n", where_().c_str(), text.c_str());
}

void CLiveLog::FrameProcessed(const Frame& frame, const MeterReading& /*reading*/) {
    if (output_.Intact()) {
        writer_.WriteFrame(frame, FormatLocalTime(std::chrono::system_clock::now()));
        // The result can be dropped: output_ keeps the failure, and the Intact check above then
        // skips later frames.
        output_.Flush();
    }
}
