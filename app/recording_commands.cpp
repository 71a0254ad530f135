// SPDX-License-Identifier: MIT
// Start record, Stop record, and the record line due on a status tick.

#include <QPushButton>

#include "app/main_dialog.h"
#include "recording/record_header.h"
#include "resources/control_ids.h"

namespace {

// Redraws at once instead of waiting for the next paint.
void RedrawNow(QWidget* widget) {
    widget->repaint();
}

}  // namespace

void CMeterDialog::StartRecord() {
    // Creating the file comes first, so a failure leaves the buttons, the schedule and the
    // recording flag unchanged.
    if (!file.Create(settings.fileName)) {
        return;
    }
    file.Write(RecordHeaderNow(settings.period));

    auto* stop = controls_.As<QPushButton>(ControlId::kStopRecord);
    auto* start = controls_.As<QPushButton>(ControlId::kStartRecord);
    stop->setEnabled(true);
    // Focus moves here before Start is disabled, since Qt passes focus on from a widget that
    // becomes disabled.
    stop->setFocus();
    stop->setDefault(true);
    RedrawNow(stop);
    start->setEnabled(false);
    RedrawNow(start);
    // Locked until StopRecord, so the file name and period cannot be changed from Options during a
    // recording.
    Control(ControlId::kOptions)->setEnabled(false);

    recording = true;
    StartSchedule(schedule_, settings.period);
}

void CMeterDialog::StopRecord() {
    auto* start = controls_.As<QPushButton>(ControlId::kStartRecord);
    start->setEnabled(true);
    start->setFocus();
    start->setDefault(true);
    Control(ControlId::kStopRecord)->setEnabled(false);
    Control(ControlId::kOptions)->setEnabled(true);
    recording = false;
    file.Close();
}

void CMeterDialog::RecordTick() {
    if (!recording) {
        return;
    }
    if (!AdvanceSchedule(schedule_, settings.period)) {
        return;
    }
    // The schedule's count is shown whether or not a line is written, so it can run ahead of the
    // lines in the file.
    SetControlText(ControlId::kRecordCount, QString::number(schedule_.recordCount));
    if (freshData) {
        file.Write(recordLine);
    }
}
