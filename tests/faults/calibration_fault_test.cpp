// SPDX-License-Identifier: MIT
// A calibration file that changes while the program runs, and one that cannot be read.

#include <QDir>

#include "tests/app/dialog_fixture.h"
#include "tests/support/case_name.h"

namespace {

namespace Id = ControlId;

// All twelve factors are equal, so the tests need not know which of them applies to the sample
// frame.
constexpr const char* kFactors = "1010 1010 1010 1010 1010 1010 1010 1010 1010 1010 1010 1010";

class CalibrationFaultTest : public MeterDialogTest {
  protected:
    // The file is closed, and so flushed, when f goes out of scope. A failed ASSERT_TRUE leaves
    // only this helper; the calling test carries on with the failure recorded.
    void WriteCalibration(const QByteArray& bytes) {
        QFile f(profile.WorkFile(QStringLiteral("TolvexUSB.cal")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Start-up, then one frame through the real poll and status cycles.
    void StartAndShow(const Frame& frame) {
        // The link must be there before Start(), so that port 1 already leads to the
        // pseudo-terminal at start-up. The frame is polled in before the tick, because the status
        // text is checked after a tick that has seen fresh data.
        profile.LinkPort(1, line.SlavePath());
        Start();
        line.Write(OnWire(frame));
        ASSERT_TRUE(PollUntil([&] { return dialog->Session().FreshData(); }));
        dialog->OnStatusTick();
    }
    Pty line;
};

TEST_F(CalibrationFaultTest, AFileChangedOrRemovedAfterStartUpChangesNothingUntilTheNextStart) {
    WriteCalibration(kFactors);
    const Frame frame = SampleFrame();
    StartAndShow(frame);
    ASSERT_EQ(Text(Id::kMeterStatus), "ON cal");
    const QString calibrated = Text(Id::kVoltageDisplay);
    ASSERT_EQ(calibrated, QString::fromStdString(Expected(frame).voltageDisplay));

    // The empty array stands for removing the file. The changed content comes first, since there
    // must still be a file to remove in the second round.
    for (const QByteArray& changed : {QByteArray("0999 garbage"), QByteArray()}) {
        if (changed.isEmpty()) {
            ASSERT_TRUE(QFile::remove(profile.WorkFile(QStringLiteral("TolvexUSB.cal"))));
        } else {
            WriteCalibration(changed);
        }
        // Another frame first, so the one after it is surely shown anew.
        const Frame other = SampleFrame(false, 1);
        line.Write(OnWire(other));
        ASSERT_TRUE(PollUntil([&] { return Shows(other); }));
        line.Write(OnWire(frame));
        ASSERT_TRUE(PollUntil([&] { return Text(Id::kVoltageDisplay) == calibrated; }));
        dialog->OnStatusTick();
        EXPECT_EQ(Text(Id::kMeterStatus), "ON cal");
        EXPECT_TRUE(dialog->Session().Calibration().valid);
        // The number is checked besides the flag, as a reload could leave the table valid with
        // other factors.
        EXPECT_EQ(dialog->Session().Calibration().factor[2], 1010);
    }
}

// A way to put something unreadable where the calibration file is looked for. It gets the test's
// own profile and has to run before start-up.
struct UnreadableCase {
    const char* name;
    std::function<void(const TestProfile&)> make;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreadableCalibrationTest : public CalibrationFaultTest,
                                  public ::testing::WithParamInterface<UnreadableCase> {};

// Permissions do not stop root, so each of these is unreadable for every user.
const UnreadableCase kUnreadable[] = {
    {"AFolder",
     [](const TestProfile& p) { QDir().mkpath(p.WorkFile(QStringLiteral("TolvexUSB.cal"))); }},
    {"ALinkToNothing",
     [](const TestProfile& p) {
         // QFile::link() takes the target first and the link's name second. Here the target does
         // not exist, so opening the link fails.
         QFile::link(p.WorkFile(QStringLiteral("missing")),
                     p.WorkFile(QStringLiteral("TolvexUSB.cal")));
     }},
    {"ALinkToItself",
     [](const TestProfile& p) {
         // Following this link never reaches a file, and the system ends the attempt with an
         // error.
         QFile::link(p.WorkFile(QStringLiteral("TolvexUSB.cal")),
                     p.WorkFile(QStringLiteral("TolvexUSB.cal")));
     }},
    {"ADeviceThatGivesNothing",
     [](const TestProfile& p) {
         // Unlike the other links this one opens, but the first read is already at the end, as
         // with an empty file.
         QFile::link(QStringLiteral("/dev/null"), p.WorkFile(QStringLiteral("TolvexUSB.cal")));
     }},
};

TEST_P(UnreadableCalibrationTest, StartUpGoesOnWithCalibrationOff) {
    GetParam().make(profile);
    const Frame frame = SampleFrame();
    StartAndShow(frame);
    EXPECT_TRUE(initResult);
    EXPECT_TRUE(dialog->TimersRunning());
    EXPECT_FALSE(dialog->Session().Calibration().valid);
    EXPECT_EQ(Text(Id::kMeterStatus), "ON");
    // The expected text is computed with a default table, so it is the uncalibrated reading: a
    // failed load must leave the display working, with no factor applied.
    EXPECT_EQ(
        Text(Id::kVoltageDisplay),
        QString::fromStdString(
            BuildReadingTexts(ComputeReading(frame, CalibrationTable{}), '.').voltageDisplay));
    EXPECT_TRUE(warnings.texts.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "calibration problems are silent";
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableCalibrationTest, ::testing::ValuesIn(kUnreadable),
                         CaseName());

}  // namespace
