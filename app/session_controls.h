// SPDX-License-Identifier: MIT
#pragma once
// Shows what the meter session reports on the main dialog's controls.

#include "resources/template_builder.h"
#include "session/session_observer.h"

class CSessionControls : public IMeterSessionObserver {
  public:
    explicit CSessionControls(CDialogControls& controls) : controls_(controls) {}

    void SetControlText(int id, const std::string& text) override;
    void EnableControl(int id, bool enabled) override;
    void MakeDefaultButton(int id) override;
    void RedrawNow(int id) override;
    // The label's tooltip says why the port is not ready.
    void ShowPortState(PortState state, const std::string& notReadyReason) override;
    // Start record's tooltip says why the last Start failed.
    void ShowRecordFailure(const std::string& failure) override;
    void ShowWarning(const std::string& text) override;
    // The session keeps the history that the trend window reads.
    void FrameProcessed(const Frame& /*frame*/, const MeterReading& /*reading*/) override {}

  private:
    CDialogControls& controls_;
};
