// SPDX-License-Identifier: MIT
#pragma once
// The headless logger's output as a sink of the meter session: each reading as a line on standard
// output at the time it was stamped, the port's comings and goings and its warnings on standard
// error.

#include <functional>
#include <string>
#include <utility>

#include "port/port_warnings.h"
#include "sinks/reading_sink.h"
#include "tools/decode_output.h"
#include "tools/decode_writer.h"

class CLiveLog final : public IReadingSink, public IPortWarnings {
  public:
    // `where` names the port and what it maps to at the time of asking.
    CLiveLog(std::function<std::string()> where, CFrameWriter& writer, CStandardOutput& output)
        : where_(std::move(where)), writer_(writer), output_(output) {}

    // The reading's line, at once, also into a pipe or file.
    void OnReading(const StampedReading& reading) override;
    // The first report is the state after the first open; after it, a ready port that goes away
    // and one that becomes ready are told once each.
    void OnStateChange(const StateChange& change) override;
    void ShowWarning(const std::string& text) override;

  private:
    std::function<std::string()> where_;
    CFrameWriter& writer_;
    CStandardOutput& output_;
    bool started_ = false;
    bool waiting_ = false;  // for the device to be ready
    bool wasReady_ = false;
};
