// SPDX-License-Identifier: MIT
#pragma once
// What a front-end is told by the meter session: the controls to set, the port's state and the
// port's warnings. Each call names a control of the main window by its identifier
// (resources/control_ids.h); a front-end without some control leaves its call empty.

#include <string>

#include "meter/frame.h"
#include "meter/reading.h"
#include "port/meter_port.h"

class IMeterSessionObserver {
  public:
    virtual ~IMeterSessionObserver() = default;

    // Single-byte text, shown as it is.
    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual void EnableControl(int id, bool enabled) = 0;
    // Gives button `id` the focus and makes it the default button.
    virtual void MakeDefaultButton(int id) = 0;
    // Redraws control `id` at once rather than at the next paint.
    virtual void RedrawNow(int id) = 0;
    // After the port's state or its reason changed; label 1010 has its text already. The reason
    // is empty when the port is ready.
    virtual void ShowPortState(PortState state, const std::string& notReadyReason) = 0;
    // After every Start record: why it could not create its file, one sentence ("Could not create
    // /x/rec.txt: No such file or directory."), or empty when it could. Shown on Start record
    // without a message box, until the next Start.
    virtual void ShowRecordFailure(const std::string& failure) = 0;
    // A refused setting while the port opens: caption "Warning!", one OK button, no owner. Ticks
    // may go on while it is shown.
    virtual void ShowWarning(const std::string& text) = 0;
    // Each frame after the session has shown it, with its reading.
    virtual void FrameProcessed(const Frame& frame, const MeterReading& reading) = 0;
};
