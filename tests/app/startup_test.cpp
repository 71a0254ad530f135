// SPDX-License-Identifier: MIT
#include <QFile>

#include "tests/app/dialog_fixture.h"

namespace {

namespace Id = ControlId;

TEST_F(MeterDialogTest, StartsWithoutAMeter) {
    Start();
    EXPECT_TRUE(initResult);
    EXPECT_TRUE(dialog->TimersRunning());
    EXPECT_TRUE(warnings.texts.empty());
    EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");
    EXPECT_EQ(Text(Id::kVoltageDisplay), "No input");
    EXPECT_EQ(Text(Id::kCurrentDisplay), "No input");
    EXPECT_EQ(Text(Id::kMeterStatus), "OFF");
    EXPECT_EQ(Text(Id::kRanges), "--");
    EXPECT_EQ(Text(Id::kRecordCount), "0");
    EXPECT_EQ(Text(Id::kCurrentRange), "Not available");

    dialog->OnPollTick();
    EXPECT_EQ(Text(Id::kVoltageDisplay), "No input");

    for (int tick = 0; tick < 2; ++tick) {
        dialog->OnStatusTick();
        EXPECT_EQ(Text(Id::kCurrentRange), "Not available!");
        EXPECT_EQ(Text(Id::kMeterStatus), "OFF");
        EXPECT_EQ(Text(Id::kVoltageDisplay), "---");
        EXPECT_EQ(Text(Id::kCurrentDisplay), "---");
        EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");
    }
}

TEST_F(MeterDialogTest, StartUpLoadsTheProfileAndOpensTheStoredPort) {
    Pty line;
    profile.LinkPort(4, line.SlavePath());
    profile.WriteProfile("[TolvexUSB]\nPort=4\nPeriod=3\nSeparator=44\nFileName=x.txt\n");
    Start();
    EXPECT_EQ(Text(Id::kPortStatus), "Ready...");
    EXPECT_EQ(dialog->Session().Settings().port, 4);
    EXPECT_EQ(dialog->Session().Settings().period, 3);
    EXPECT_EQ(dialog->Session().Settings().separator, ',');
    EXPECT_EQ(dialog->Session().Settings().fileName, "x.txt");
    EXPECT_EQ(port->GetState(), PortState::kReady);
    // Start-up only reads the profile.
    EXPECT_EQ(profile.ReadProfile(),
              "[TolvexUSB]\nPort=4\nPeriod=3\nSeparator=44\nFileName=x.txt\n");
}

TEST_F(MeterDialogTest, FramesFillTheDisplaysAndTheStatusFollows) {
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    Start();
    const Frame low = SampleFrame(false, 0);
    const Frame high = SampleFrame(true, 1);
    ASSERT_NE(Expected(low).voltageDisplay, Expected(high).voltageDisplay);

    // The end of one frame and a whole second one in the same read: both are processed.
    std::vector<std::uint8_t> bytes = OnWire(high);
    const std::vector<std::uint8_t> second = OnWire(low);
    bytes.insert(bytes.end(), second.begin(), second.end());
    line.Write(bytes);
    ASSERT_TRUE(PollUntil([&] { return Shows(low); }));
    EXPECT_EQ(Text(Id::kCurrentDisplay), QString::fromLatin1(Expected(low).currentDisplay));
    EXPECT_EQ(Text(Id::kRanges), "C B");
    EXPECT_EQ(dialog->Session().RecordLine(), Expected(low).recordLine);
    EXPECT_FALSE(dialog->Session().HighCurrent());

    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kMeterStatus), "ON");
    EXPECT_EQ(Text(Id::kCurrentRange), "Max. 600 mA!");
    EXPECT_FALSE(dialog->Session().FreshData());

    line.Write(OnWire(high));
    ASSERT_TRUE(PollUntil([&] { return dialog->Session().FreshData(); }));
    EXPECT_TRUE(dialog->Session().HighCurrent());
    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kCurrentRange), "Max. 2 A, peak 6 A!");

    // The meter goes quiet: dashes and OFF at the first quiet tick, the range letters stay.
    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kMeterStatus), "OFF");
    EXPECT_EQ(Text(Id::kCurrentRange), "Not available!");
    EXPECT_EQ(Text(Id::kVoltageDisplay), "---");
    EXPECT_EQ(Text(Id::kCurrentDisplay), "---");
    EXPECT_EQ(Text(Id::kRanges), "C B");

    // It comes back: the displays at the next poll, the status at the next status tick.
    line.Write(OnWire(low));
    ASSERT_TRUE(PollUntil([&] { return dialog->Session().FreshData(); }));
    EXPECT_EQ(Text(Id::kVoltageDisplay), QString::fromLatin1(Expected(low).voltageDisplay));
    EXPECT_EQ(Text(Id::kMeterStatus), "OFF");
    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kMeterStatus), "ON");
}

TEST_F(MeterDialogTest, AValidCalibrationFileShowsOnCal) {
    QFile cal(profile.WorkFile("TolvexUSB.cal"));
    ASSERT_TRUE(cal.open(QIODevice::WriteOnly));
    cal.write("1000 1000 0990 1000 1000 1000 1000 1000 1000 1000 1000 1000\n");
    cal.close();
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    Start();
    ASSERT_TRUE(dialog->Session().Calibration().valid);
    const Frame frame = SampleFrame();
    line.Write(OnWire(frame));
    ASSERT_TRUE(PollUntil([&] { return dialog->Session().FreshData(); }));
    // Range 'C' carries the 0990 factor.
    EXPECT_EQ(Text(Id::kVoltageDisplay), QString::fromLatin1(Expected(frame).voltageDisplay));
    CalibrationTable none;
    EXPECT_NE(Expected(frame).voltageDisplay,
              BuildReadingTexts(ComputeReading(frame, none), '.').voltageDisplay);
    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kMeterStatus), "ON cal");
}

TEST_F(MeterDialogTest, APortThatIsNotReadyIsNeverRead) {
    Start();
    ASSERT_EQ(port->GetState(), PortState::kNotOpen);
    dialog->Session().ProcessFrame(SampleFrame());
    const QString shown = Text(Id::kVoltageDisplay);
    for (int i = 0; i < 5; ++i) {
        dialog->OnPollTick();
    }
    EXPECT_EQ(Text(Id::kVoltageDisplay), shown);
    EXPECT_EQ(Text(Id::kPortStatus), "Not ready!");
}

}  // namespace

namespace {

namespace Id = ControlId;

TEST_F(MeterDialogTest, ALostMeterComesBackAndTheRecordingGoesOn) {
    auto first = std::make_unique<Pty>();
    profile.LinkPort(1, first->SlavePath());
    profile.WriteProfile("[TolvexUSB]\nPeriod=1\n");
    Start();
    dialog->StartRecord();
    ASSERT_TRUE(dialog->Session().Recording());

    first->CloseMaster();
    ASSERT_TRUE(PollUntil([&] { return Text(Id::kPortStatus) == "Not ready!"; }));
    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kMeterStatus), "OFF");
    EXPECT_EQ(Text(Id::kRecordCount), "1");

    // The adapter is back, under a new device name behind the same link.
    Pty second;
    profile.LinkPort(1, second.SlavePath());
    first.reset();
    ASSERT_TRUE(PollUntil([&] { return Text(Id::kPortStatus) == "Ready..."; }));
    const Frame frame = SampleFrame();
    second.Write(OnWire(frame));
    ASSERT_TRUE(PollUntil([&] { return dialog->Session().FreshData(); }));
    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kMeterStatus), "ON");
    EXPECT_TRUE(dialog->Session().Recording());
    EXPECT_EQ(Text(Id::kRecordCount), "2");
    QFile record(profile.WorkFile("VArecord.txt"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(record.readAll().endsWith(QByteArray::fromStdString(Expected(frame).recordLine)));
}

}  // namespace
