// SPDX-License-Identifier: MIT
#include <QFile>

#include "tests/app/dialog_fixture.h"

namespace {

namespace Id = ControlId;

// Without a port the dialog must still come up, with its timers running and no warning. The texts
// change in two stages: "No input" lasts from start-up until the first status tick, which replaces
// it with dashes.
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

    // A poll tick that finds no open port leaves the displays alone.
    dialog->OnPollTick();
    EXPECT_EQ(Text(Id::kVoltageDisplay), "No input");

    // The second round shows that the quiet state is stable and that further ticks change nothing.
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
    EXPECT_EQ(dialog->Presenter().Settings().port, 4);
    EXPECT_EQ(dialog->Presenter().Settings().period, 3);
    EXPECT_EQ(dialog->Presenter().Settings().separator, ',');
    EXPECT_EQ(dialog->Presenter().Settings().fileName, "x.txt");
    EXPECT_EQ(port->GetState(), PortState::kReady);
    // Start-up only reads the profile.
    EXPECT_EQ(profile.ReadProfile(),
              "[TolvexUSB]\nPort=4\nPeriod=3\nSeparator=44\nFileName=x.txt\n");
}

TEST_F(MeterDialogTest, AValidCalibrationFileShowsOnCal) {
    // The file has to be written and closed before Start(), which loads it.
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
    // An empty table must give another voltage text for the same frame. If both were equal, the
    // check above would pass even with the calibration ignored.
    CalibrationTable none;
    EXPECT_NE(Expected(frame).voltageDisplay,
              BuildReadingTexts(ComputeReading(frame, none), '.').voltageDisplay);
    dialog->OnStatusTick();
    EXPECT_EQ(Text(Id::kMeterStatus), "ON cal");
}

}  // namespace
