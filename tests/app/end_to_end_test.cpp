// SPDX-License-Identifier: MIT
// The road of a frame: the simulator on a pseudo-terminal as port 1, the real dialog and timers.

#include <QFile>
#include <QFileInfo>

#include "tests/app/dialog_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/child_program.h"

namespace {

namespace Id = ControlId;

// Checks that what the simulator is told to send appears in the dialog's texts. A RoadCase pairs
// simulator arguments and a profile text with the expected voltage, current and range texts. The
// order of the steps matters: the profile and calibration file are written and the old link for
// port 1 is removed, then the simulator starts and its link is awaited, and only then does Start
// create the port and the dialog. The second test follows the meter status from ON to OFF and
// back.
struct RoadCase {
    const char* name;
    std::vector<QString> simArgs;
    const char* profile;
    bool calibrated;
    const char* voltage;
    const char* current;
    const char* ranges;
    const char* currentRange;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const RoadCase& c, std::ostream* out) {
    auto& os = *out;
    os << c.name;
}

// MeterDialogTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EndToEndTest : public MeterDialogTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(EndToEndTest, TheDisplaysShowWhatTheMeterSends) {
    const QString simPath = QStringLiteral(TOLVEX_SIM_PATH);
    if (!QFileInfo::exists(simPath)) {
        GTEST_SKIP() << "the simulator is not built: " << simPath.toStdString();
    }
    const RoadCase& c = GetParam();
    profile.WriteProfile(c.profile);
    // The Calibrated row expects the same readings as Defaults, so only the status "ON cal" shows
    // that the file was used. The file closes at the end of this block, before the dialog starts.
    if (c.calibrated) {
        QFile cal(profile.WorkFile("TolvexUSB.cal"));
        ASSERT_TRUE(cal.open(QIODevice::WriteOnly));
        cal.write("1000 1000 1000 1000 1000 1000 1000 1000 1000 1000 1000 1000");
    }
    ::unlink(QFile::encodeName(profile.LinkPath(1)).constData());

    QStringList args{"--port", "1"};
    for (const QString& a : c.simArgs) {
        args << a;
    }
    ChildProgram sim(simPath, args);
    ASSERT_TRUE(sim.Started());
    const QString device = QString::fromStdString(sim.FirstLine());
    ASSERT_FALSE(device.isEmpty()) << sim.ErrorOutput();
    EXPECT_TRUE(device.startsWith("/dev/pts/")) << device.toStdString();
    // Any link the fixture left for port 1 was removed above, so a symbolic link seen here is the
    // simulator's; otherwise the wait could end at once on the old one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo(profile.LinkPath(1)).isSymLink(); }, kWaitMs));

    Start();
    ASSERT_EQ(Text(Id::kPortStatus), "Ready...");
    // Waits for the status and the voltage together, while the dialog's timers run. A timeout does
    // not end the test, so the checks below still report what each text held.
    const bool arrived = QTest::qWaitFor(
        [&] {
            return Text(Id::kMeterStatus) == QString::fromLatin1(c.calibrated ? "ON cal" : "ON") &&
                   Text(Id::kVoltageDisplay) == QString::fromLatin1(c.voltage);
        },
        kWaitMs);
    EXPECT_TRUE(arrived) << Text(Id::kMeterStatus).toStdString() << " "
                         << Text(Id::kVoltageDisplay).toStdString();
    EXPECT_EQ(Text(Id::kVoltageDisplay), c.voltage);
    EXPECT_EQ(Text(Id::kCurrentDisplay), c.current);
    EXPECT_EQ(Text(Id::kRanges), c.ranges);
    EXPECT_EQ(Text(Id::kCurrentRange), c.currentRange);
    EXPECT_TRUE(warnings.texts.empty());
}

// In HighInputAndComma, Separator=44 is the code of a comma, so 12345 on range D reads "~12,3 V".
// LowInputRangeB names no voltage range and relies on the simulator's default, C.
INSTANTIATE_TEST_SUITE_P(
    Meter, EndToEndTest,
    ::testing::Values(
        RoadCase{"Defaults", {}, "", false, "+2.65 V", "~2.00 mA", "C A", "Max. 600 mA!"},
        RoadCase{"Calibrated", {}, "", true, "+2.65 V", "~2.00 mA", "C A", "Max. 600 mA!"},
        RoadCase{"HighInputAndComma",
                 {"--voltage-range", "D", "--voltage", "12345", "--voltage-kind", "ac",
                  "--current-range", "C", "--input", "high", "--current", "1234", "--current-kind",
                  "dc-"},
                 "[TolvexUSB]\nSeparator=44\n",
                 false,
                 "~12,3 V",
                 "-1,23 A",
                 "D C",
                 "Max. 2 A, peak 6 A!"},
        RoadCase{"LowInputRangeB",
                 {"--voltage", "999", "--voltage-kind", "dc-", "--current-range", "B", "--current",
                  "12345", "--current-kind", "dc+"},
                 "",
                 false,
                 "-999 mV",
                 "+123.45 mA",
                 "C B",
                 "Max. 600 mA!"}),
    CaseName());

// The simulator goes quiet as an unplugged meter would: OFF and dashes, then the readings return.
TEST_F(MeterDialogTest, AQuietMeterShowsOffUntilItSendsAgain) {
    const QString simPath = QStringLiteral(TOLVEX_SIM_PATH);
    if (!QFileInfo::exists(simPath)) {
        GTEST_SKIP() << "the simulator is not built: " << simPath.toStdString();
    }
    ::unlink(QFile::encodeName(profile.LinkPath(1)).constData());
    // The quiet spell has to outlast the time the dialog takes to show OFF, or the second wait
    // below runs out.
    ChildProgram sim(simPath, {"--port", "1", "--quiet-after", "2", "--quiet-for", "3"});
    ASSERT_TRUE(sim.Started());
    ASSERT_FALSE(sim.FirstLine().empty()) << sim.ErrorOutput();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo(profile.LinkPath(1)).isSymLink(); }, kWaitMs));
    Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(Id::kMeterStatus) == "ON"; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(Id::kMeterStatus) == "OFF"; }, kWaitMs));
    EXPECT_EQ(Text(Id::kVoltageDisplay), "---");
    // The ranges keep their last text while the voltage turns to dashes.
    EXPECT_EQ(Text(Id::kRanges), "C A");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(Id::kMeterStatus) == "ON"; }, kWaitMs));
    EXPECT_EQ(Text(Id::kVoltageDisplay), "+2.65 V");
}

}  // namespace
