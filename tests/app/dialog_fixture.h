// SPDX-License-Identifier: MIT
#pragma once
// The real main dialog on a private profile, with helpers to drive it without real timers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "app/main_dialog.h"
#include "meter/reading_text.h"
#include "port/meter_port.h"
#include "resources/control_ids.h"
#include "tests/meter/test_frames.h"
#include "tests/support/pty.h"
#include "tests/support/test_profile.h"
#include "tests/support/wait.h"
#include "tests/support/warning_recorder.h"
#include "tests/support/when_modal.h"

inline void SetEdit(QWidget* dialogControl, const QString& text) {
    qobject_cast<QLineEdit*>(dialogControl)->setText(text);
}

inline void Click(QWidget* button) {
    qobject_cast<QAbstractButton*>(button)->click();
}

class MeterDialogTest : public ::testing::Test {
  protected:
    // Port 1 leads nowhere unless a test links it.
    MeterDialogTest() { profile.UnplugPort(1); }

    void Start() {
        port = std::make_unique<CMeterPort>(&warnings);
        dialog = std::make_unique<CMeterDialog>(*port);
        initResult = dialog->OnInitDialog();
    }
    QString Text(int id) const { return dialog->ControlText(id); }

    // What the displays show for `frame` with the dialog's separator and calibration.
    ReadingTexts Expected(const Frame& frame) const {
        return BuildReadingTexts(ComputeReading(frame, dialog->Session().Calibration()),
                                 dialog->Presenter().Settings().separator);
    }

    // Whether the voltage display shows what `frame` reads.
    bool Shows(const Frame& frame) const {
        return Text(ControlId::kVoltageDisplay) ==
               QString::fromStdString(Expected(frame).voltageDisplay);
    }

    // Runs the poll cycle by hand until `done` holds or a generous deadline passes.
    bool PollUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                if (done()) {
                    return true;
                }
                dialog->OnPollTick();
                return done();
            },
            kWaitMs);
    }

    TestProfile profile;
    WarningRecorder warnings;
    std::unique_ptr<CMeterPort> port;
    std::unique_ptr<CMeterDialog> dialog;
    bool initResult = false;
};
