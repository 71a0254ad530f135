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

    QString countWhileOpen;
    QString voltageWhileOpen;
    QString statusWhileOpen;
    WhenModal([&](QWidget* w) {
        auto* about = qobject_cast<COptionsDialog*>(w);
        if (about == nullptr) {
            return false;
        }
        // Long enough for two status ticks, however loaded the machine is.
        QTimer::singleShot(3000, about, [&, about] {
            countWhileOpen = Text(Id::kRecordCount);
            voltageWhileOpen = Text(Id::kVoltageDisplay);
            statusWhileOpen = Text(Id::kMeterStatus);
            about->reject();
        });
        return true;
    });
    dialog->OnAbout();
    meter.stop();

    EXPECT_GE(countWhileOpen.toInt(), 1);
    EXPECT_EQ(voltageWhileOpen, QString::fromLatin1(Expected(frame).voltageDisplay));
    EXPECT_EQ(statusWhileOpen, "ON");
    EXPECT_TRUE(dialog->Presenter().Recording());

    QFile record(profile.WorkFile("VArecord.txt"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QByteArray text = record.readAll();
    EXPECT_TRUE(text.contains(QByteArray::fromStdString(Expected(frame).recordLine)))
        << text.toStdString();
}

}  // namespace
