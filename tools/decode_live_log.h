// SPDX-License-Identifier: MIT
#pragma once
// What the meter session tells the headless logger: each frame as a line on standard output, the
// port's comings and goings and its warnings on standard error. The window's controls have no
// place here.

#include <functional>
#include <string>
#include <utility>

#include "session/session_observer.h"
#include "tools/decode_output.h"
#include "tools/decode_writer.h"

class CLiveLog : public IMeterSessionObserver {
  public:
    // `where` names the port and what it maps to at the time of asking.
    CLiveLog(std::function<std::string()> where, CFrameWriter& writer, CStandardOutput& output)
        : where_(std::move(where)), writer_(writer), output_(output) {}

    void SetControlText(int /*id*/, const std::string& /*text*/) override {}
    void EnableControl(int /*id*/, bool /*enabled*/) override {}
    void MakeDefaultButton(int /*id*/) override {}
    void RedrawNow(int /*id*/) override {}
    void ShowRecordFailure(const std::string& /*failure*/) override {}
    // The first report is the state after the first open; after it, a ready port that goes away
    // and one that becomes ready are told once each.
    void ShowPortState(PortState state, const std::string& notReadyReason) override;
    void ShowWarning(const std::string& text) override;
    // The frame's line, at once, also into a pipe or file.
    void FrameProcessed(const Frame& frame, const MeterReading& reading) override;

  private:
    std::function<std::string()> where_;
    CFrameWriter& writer_;
    CStandardOutput& output_;
    bool started_ = false;
    bool waiting_ = false;  // for the device to be ready
    bool wasReady_ = false;
};
