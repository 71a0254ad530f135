// SPDX-License-Identifier: MIT
// Timer 2: meter status and current range for the window since the last tick, then recording.

#include "app/main_dialog.h"
#include "resources/control_ids.h"

namespace {

// Reports on each tick whether a frame has arrived since the previous one. The freshData flag
// links the two timers: frame processing sets it and the tick clears it. Without a frame, the
// displays fall back to dashes.
const char* CurrentRangeText(bool freshData, bool highCurrent) {
    if (!freshData) {
        return "Not available!";
    }
    return highCurrent ? "Max. 2 A, peak 6 A!" : "Max. 600 mA!";
}

}  // namespace

void CMeterDialog::OnStatusTick() {
    SetControlText(ControlId::kCurrentRange,
                   QString::fromLatin1(CurrentRangeText(freshData, highCurrent)));
    if (freshData) {
        SetControlText(ControlId::kMeterStatus,
                       calibration.valid ? QStringLiteral("ON cal") : QStringLiteral("ON"));
    } else {
        SetControlText(ControlId::kMeterStatus, QStringLiteral("OFF"));
        SetControlText(ControlId::kVoltageDisplay, QStringLiteral("---"));
        SetControlText(ControlId::kCurrentDisplay, QStringLiteral("---"));
    }
    RecordTick();
    // Cleared last, because RecordTick tests the flag before writing its line.
    freshData = false;
}
