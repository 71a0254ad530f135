// SPDX-License-Identifier: MIT
// A record file that reaches the file size limit (ulimit -f) while recording: the real program
// goes on counting, and the file ends with a whole line.

#include <sys/resource.h>

#include "meter/reading_text.h"
#include "tests/app/dialog_fixture.h"
#include "tests/faults/real_program.h"
#include "tests/support/file_size_limit.h"

namespace {

TEST(FileSizeLimitTest, TheProgramGoesOnCountingAndTheFileEndsWithAWholeLine) {
    TestProfile profile;
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    const Frame frame = SampleFrame();
    const std::string recordLine = BuildReadingTexts(ComputeReading(frame, {}), '.').recordLine;
    constexpr std::size_t kHeaderBytes = 44;  // "Start: ...\nPeriod: 1 sec\n\n"
    // Room for the header, two lines and half of the third.
    const rlim_t limit = kHeaderBytes + 2 * recordLine.size() + recordLine.size() / 2;

    // The probe's log goes to standard error, a pipe, which no size limit applies to.
    const auto program = StartRecordingProgram(profile, "[TolvexUSB]\nPeriod=1\nFileName=rec.txt\n",
                                               QStringLiteral("/dev/stderr"),
                                               [limit] { LimitFileSizeInChild(limit); });
    ASSERT_TRUE(program && program->Started());
    const auto count = [&] {
        return LastCount(QString::fromStdString(program->ErrorOutput()).split(QLatin1Char('\n')));
    };

    // Frames at the meter's pace until the count is well past the lines that fit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = ChildProgram::kRunning;
    while (count() < 6 && status == ChildProgram::kRunning &&
           std::chrono::steady_clock::now() < end) {
        line.Write(OnWire(frame));
        status = program->Wait(200);
    }
    ASSERT_NE(status, ChildProgram::kKilled) << "the program was ended by a signal";
    ASSERT_EQ(status, ChildProgram::kRunning) << "the program ended with status " << status;
    EXPECT_GE(count(), 6);

    const QStringList lines = ReadLines(profile.WorkFile(QStringLiteral("rec.txt")));
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("Start: ")));
    EXPECT_EQ(lines[1], QLatin1String("Period: 1 sec"));
    EXPECT_EQ(lines[2], QString());
    const QString whole = QString::fromStdString(recordLine).chopped(1);
    EXPECT_EQ(lines[3], whole);
    EXPECT_EQ(lines[4], whole);
    EXPECT_EQ(lines[5], QString()) << "the file must end with the line feed of a whole line";
}

}  // namespace
