// SPDX-License-Identifier: MIT
// Timer 1: drains the port into the assembler; every completed frame is shown at once.

#include <QDateTime>

#include "app/main_dialog.h"
#include "meter/reading_text.h"
#include "port/meter_port.h"
#include "resources/control_ids.h"

void CMeterDialog::OnPollTick() {
    // A port that is not ready yet, or no longer, is tried again; the label follows.
    port_.RetryPort();
    if (port_.GetState() == PortState::kReady && port_.ReadBytes() > 0) {
        // Bytes from before a reconnection never complete a frame with bytes after it.
        if (port_.Connection() != assembledConnection_) {
            assembledConnection_ = port_.Connection();
            assembler.Reset();
        }
        const std::span<const std::uint8_t> bytes = port_.Received();
        assembler.FeedBytes(bytes.data(), bytes.size());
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
