// SPDX-License-Identifier: MIT
// Timer 1: drains the port into the assembler; every completed frame is shown at once.

#include <QDateTime>

#include "app/main_dialog.h"
#include "meter/reading_text.h"
#include "port/meter_port.h"
#include "resources/control_ids.h"

void CMeterDialog::OnPollTick() {
    // A vanished device comes back on its own; the label follows.
    port_.RetryLostPort();
    if (port_.GetState() == kPortReady) {
        const int count = port_.ReadBytes();
        for (int i = 0; i < count; ++i) {
            assembler.FeedByte(port_.ByteAt(i));
        }
    }
    ShowPortState();
}

void CMeterDialog::ProcessFrame(const Frame& frame) {
    recordLine.clear();
    const MeterReading reading = ComputeReading(frame, calibration);
    const ReadingTexts texts = BuildReadingTexts(reading, settings.separator);
    SetControlText(ControlId::kRanges, QString::fromLatin1(texts.ranges));
    SetControlText(ControlId::kVoltageDisplay, QString::fromLatin1(texts.voltageDisplay));
    SetControlText(ControlId::kCurrentDisplay, QString::fromLatin1(texts.currentDisplay));
    recordLine = texts.recordLine;
    highCurrent = frame[FramePos::kCurrentInput] == kHighCurrentInputByte;
    freshData = true;
    history_.Add(QDateTime::currentMSecsSinceEpoch(), reading);
}
