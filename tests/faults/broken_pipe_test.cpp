// SPDX-License-Identifier: MIT
// A record file that is a pipe whose reader goes away while recording: the real program goes on,
// counting, as for any write that fails.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/app/dialog_fixture.h"
#include "tests/faults/real_program.h"
#include "tests/support/case_name.h"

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
    std::function<void()> outputIntoPipe;
    if (GetParam().standardOutputIntoPipe) {
        // In the child, between fork and exec: plain system calls only.
        outputIntoPipe = [fifo] {
            const int fd = ::open(fifo.constData(), O_WRONLY);
            if (fd >= 0) {
                ::dup2(fd, STDOUT_FILENO);
                ::close(fd);
            }
        };
    }
    const auto program = StartRecordingProgram(
        profile, QByteArray("[TolvexUSB]\nPeriod=1\nFileName=") + GetParam().fileName + "\n", log,
        outputIntoPipe);
    ASSERT_TRUE(program && program->Started());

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
        bool running = true;
        while (!done() && running && std::chrono::steady_clock::now() < end) {
            line.Write(OnWire(SampleFrame(false, variant++ % 4)));
            // The meter's pace; also notices at once when the program has ended.
            running = program->Wait(200) == ChildProgram::kRunning;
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
    const int status = program->Wait(0);
    EXPECT_EQ(status, ChildProgram::kRunning)
        << "the program ended "
        << (status == ChildProgram::kKilled ? std::string("by a signal")
                                            : "with status " + std::to_string(status));
}

INSTANTIATE_TEST_SUITE_P(Pipes, BrokenPipeTest,
                         ::testing::Values(BrokenPipeCase{"NamedPipe", "rec.fifo", false},
                                           BrokenPipeCase{"StandardOutputIntoAPipe", "/dev/stdout",
                                                          true}),
                         CaseName());

}  // namespace
