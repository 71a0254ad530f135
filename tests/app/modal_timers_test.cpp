// SPDX-License-Identifier: MIT
#include <QFile>

#include "app/options_dialog.h"
#include "tests/app/dialog_fixture.h"

namespace {

namespace Id = ControlId;

// Real timers: the cycles and the recording go on while the About box is open.
TEST_F(MeterDialogTest, CyclesAndRecordingGoOnWhileAModalWindowIsOpen) {
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    profile.WriteProfile("[TolvexUSB]\nPeriod=1\n");
    Start();
    dialog->StartRecord();
    ASSERT_TRUE(dialog->Presenter().Recording());

    const Frame frame = SampleFrame();
    QTimer meter;
    QObject::connect(&meter, &QTimer::timeout, [&] { line.Write(OnWire(frame)); });
    meter.start(100);

    const QString voltage = QString::fromStdString(Expected(frame).voltageDisplay);
    QString countAtOpen;
    bool wentOn = false;
    WhenModal([&](QWidget* w) {
        auto* about = qobject_cast<COptionsDialog*>(w);
        if (about == nullptr) {
            return false;
        }
        countAtOpen = Text(Id::kRecordCount);
        // With the box open, until the reading shows, the status cycle marks the meter on and the
        // record has grown.
        wentOn = QTest::qWaitFor(
            [&] {
                return Text(Id::kRecordCount).toInt() >= 1 &&
                       Text(Id::kVoltageDisplay) == voltage && Text(Id::kMeterStatus) == "ON";
            },
            kWaitMs);
        about->reject();
        return true;
    });
    dialog->OnAbout();
    meter.stop();

    EXPECT_EQ(countAtOpen, "0");
    EXPECT_TRUE(wentOn) << Text(Id::kRecordCount).toStdString() << " "
                        << Text(Id::kVoltageDisplay).toStdString() << " "
                        << Text(Id::kMeterStatus).toStdString();
    EXPECT_TRUE(dialog->Presenter().Recording());

    QFile record(profile.WorkFile("VArecord.txt"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QByteArray text = record.readAll();
    EXPECT_TRUE(text.contains(QByteArray::fromStdString(Expected(frame).recordLine)))
        << text.toStdString();
}

}  // namespace
