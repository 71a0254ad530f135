// SPDX-License-Identifier: MIT
// SIGKILL while recording: the real program in a process of its own, recording through its own
// Start button; after the kill the file holds every line the program had written.

#include <signal.h>
#include <sys/wait.h>

#include "tests/app/dialog_fixture.h"
#include "tests/faults/real_program.h"

namespace {

TEST(KillWhileRecordingTest, EveryLineWrittenBeforeTheKillIsInTheFile) {
    TestProfile profile;
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    const QString log = profile.WorkFile("texts.log");
    const auto program =
        StartRecordingProgram(profile, "[TolvexUSB]\nPeriod=1\nFileName=VArecord.txt\n", log);
    ASSERT_TRUE(program && program->Started());

    // The meter's pace, about five frames a second, with values that change.
    std::vector<std::string> expectedLines;
    for (int v = 0; v < 4; ++v) {
        expectedLines.push_back(
            BuildReadingTexts(ComputeReading(SampleFrame(false, v), CalibrationTable{}), '.')
                .recordLine);
    }
    int variant = 0;
    auto next = std::chrono::steady_clock::now();
    // The assertion below tells what was shown when the recording did not run.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            if (std::chrono::steady_clock::now() >= next) {
                line.Write(OnWire(SampleFrame(false, variant++ % 4)));
                next += std::chrono::milliseconds(200);
            }
            return LastCount(log) >= 4;
        },
        3 * kWaitMs));
    ASSERT_GE(LastCount(log), 4) << "the recording did not run; texts shown: "
                                 << ShownTexts(log).join(QLatin1Char('|')).toStdString();
    program->Signal(SIGKILL);
    EXPECT_EQ(program->Wait(kWaitMs), ChildProgram::kKilled);

    // The count is shown just before its line is written, so the file has that many lines, or
    // one fewer when the kill came between the two.
    const int shown = LastCount(log);
    const QStringList lines = ReadLines(profile.WorkFile("VArecord.txt"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Start: ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Period: 1 sec");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines.back(), "") << "the last line is whole";
    const auto records = lines.mid(3, lines.size() - 4);
    EXPECT_GE(records.size(), shown - 1);
    EXPECT_LE(records.size(), shown);
    for (const QString& r : records) {
        const std::string text = r.toStdString() + "\n";
        EXPECT_NE(std::find(expectedLines.begin(), expectedLines.end(), text), expectedLines.end())
            << "not a whole record line: " << text;
    }
}

}  // namespace
