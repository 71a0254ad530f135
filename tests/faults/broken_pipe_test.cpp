// SPDX-License-Identifier: MIT
// A record file that is a pipe whose reader goes away while recording: the real program goes on,
// counting, as for any write that fails.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/app/dialog_fixture.h"
#include "tests/faults/real_program.h"

namespace {

struct BrokenPipeCase {
    const char* name;
    const char* fileName;
    // The program's standard output goes into the pipe too, for FileName=/dev/stdout.
    bool standardOutputIntoPipe;
};

void PrintTo(const BrokenPipeCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenPipeTest : public ::testing::TestWithParam<BrokenPipeCase> {};

TEST_P(BrokenPipeTest, TheProgramGoesOnRecordingAndCountingAfterTheReaderLeft) {
    TestProfile profile;
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    const QByteArray fifo = QFile::encodeName(profile.WorkFile("rec.fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Opened before the program, so that its non-blocking open for writing finds a reader.
    int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    const QString log = profile.WorkFile("texts.log");
    QProcess program;
    if (GetParam().standardOutputIntoPipe) {
        program.setStandardOutputFile(QFile::decodeName(fifo));
    }
    ASSERT_TRUE(StartRecordingProgram(
        program, profile,
        QByteArray("[TolvexUSB]\nPeriod=1\nFileName=") + GetParam().fileName + "\n", log));

    std::string arrived;
    const auto readPipe = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
            arrived.append(buffer, static_cast<std::size_t>(n));
        }
    };
    int variant = 0;
    // Frames at the meter's pace until `done` holds or the program has ended.
    const auto feedUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && program.state() == QProcess::Running &&
               std::chrono::steady_clock::now() < end) {
            line.Write(OnWire(SampleFrame(false, variant++ % 4)));
            // Also notices at once when the program has ended.
            program.waitForFinished(200);
        }
        return done();
    };
    ASSERT_TRUE(feedUntil([&] {
        readPipe();
        return arrived.find(" mA\n") != std::string::npos && LastCount(log) >= 1;
    })) << "the recording did not reach the pipe; it holds: "
        << arrived;
    EXPECT_EQ(arrived.rfind("Start: ", 0), 0u) << arrived;

    ::close(reader);
    const int countAtClose = LastCount(log);
    EXPECT_TRUE(feedUntil([&] { return LastCount(log) >= countAtClose + 3; }))
        << "the count stopped at " << LastCount(log) << " after " << countAtClose;
    EXPECT_EQ(program.state(), QProcess::Running)
        << "the program ended "
        << (program.exitStatus() == QProcess::CrashExit ? "by signal " : "with status ")
        << program.exitCode();

    program.kill();
    program.waitForFinished(10000);
}

INSTANTIATE_TEST_SUITE_P(Pipes, BrokenPipeTest,
                         ::testing::Values(BrokenPipeCase{"NamedPipe", "rec.fifo", false},
                                           BrokenPipeCase{"StandardOutputIntoAPipe", "/dev/stdout",
                                                          true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
