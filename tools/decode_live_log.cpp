// SPDX-License-Identifier: MIT
#include "tools/decode_live_log.h"

#include <cstdio>

#include "tools/decode_clock.h"

void CLiveLog::OnReading(const StampedReading& reading) {
    if (output_.Intact()) {
        writer_.WriteReading(reading.reading, MonotonicMs(reading.stamp),
                             FormatLocalTime(reading.stamp.wall));
        output_.Flush();
    }
}

void CLiveLog::OnStateChange(const StateChange& change) {
    if (change.event == SessionEvent::kMeterQuiet || change.event == SessionEvent::kPortNotReady) {
        writer_.Gap();
    }
    if (change.event != SessionEvent::kPortReady && change.event != SessionEvent::kPortNotReady) {
        return;
    }
    const bool ready = change.event == SessionEvent::kPortReady;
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
        wasReady_ = true;
    }
}

void CLiveLog::ShowWarning(const std::string& text) {
    std::fprintf(stderr, "tolvexusb-decode: %s: %s\n", where_().c_str(), text.c_str());
}
