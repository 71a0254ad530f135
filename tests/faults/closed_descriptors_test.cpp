// SPDX-License-Identifier: MIT
// The programs started with standard output and error closed (`tolvexusb 1>&- 2>&-`, as some
// launchers do): what they write there must not land in a file they open later, the meter's
// serial line above all, which must never receive a byte.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QProcessEnvironment>

#include "tests/app/dialog_fixture.h"
#include "tests/faults/real_program.h"

namespace {

// In the child, before the program replaces it (async-signal-safe).
void CloseOutputs() {
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
}

// Everything the program wrote into the meter's line so far.
std::string SentToTheMeter(const Pty& line) {
    std::string sent;
    pollfd ready{line.MasterFd(), POLLIN, 0};
    while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
        char chunk[512];
        const ssize_t n = ::read(line.MasterFd(), chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        sent.append(chunk, static_cast<std::size_t>(n));
    }
    return sent;
}

// Feeds frames at the meter's pace until `done` holds, taking what the program sends the meter
// meanwhile into `sent` (a line nobody reads would fill and stop it); true if `done` held in time.
bool FeedUntil(const Pty& line, std::string& sent, const std::function<bool()>& done) {
    int variant = 0;
    auto next = std::chrono::steady_clock::now();
    return QTest::qWaitFor(
        [&] {
            sent += SentToTheMeter(line);
            if (std::chrono::steady_clock::now() >= next) {
                line.Write(OnWire(SampleFrame(false, variant++ % 4)));
                next += std::chrono::milliseconds(200);
            }
            return done();
        },
        3 * kWaitMs);
}

// The first bytes of what the meter got, for a failure's message.
std::string Start(const std::string& sent) {
    return std::to_string(sent.size()) + " bytes: " + sent.substr(0, 200);
}

// Qt's own debug messages, all of them: something to say on standard error all the time.
QProcessEnvironment Talkative() {
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
    return env;
}

TEST(ClosedDescriptorsTest, TheWindowsWarningsReachNeitherTheRecordFileNorTheMeter) {
    TestProfile profile;
    Pty line;
    profile.LinkPort(1, line.SlavePath());
    const QString log = profile.WorkFile("texts.log");
    const auto program = StartRecordingProgram(
        profile, "[TolvexUSB]\nPeriod=1\nFileName=VArecord.txt\n", log, CloseOutputs, Talkative());
    ASSERT_TRUE(program && program->Started());
    std::string sent;
    ASSERT_TRUE(FeedUntil(line, sent, [&] { return LastCount(log) >= 3; }))
        << "the recording did not run; texts shown: "
        << ShownTexts(log).join(QLatin1Char('|')).toStdString();
    program->Signal(SIGTERM);
    ASSERT_NE(program->Wait(kWaitMs), ChildProgram::kRunning);

    // Once it has ended, all it ever wrote into the line is waiting at the meter's end.
    sent += SentToTheMeter(line);
    EXPECT_TRUE(sent.empty()) << Start(sent);
    const QStringList lines = ReadLines(profile.WorkFile("VArecord.txt"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Start: ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Period: 1 sec");
    EXPECT_EQ(lines[2], "");
    for (const QString& record : lines.mid(3, lines.size() - 4)) {
        EXPECT_TRUE(record.endsWith(" mA") || record.endsWith(" A")) << record.toStdString();
    }
    EXPECT_EQ(lines.back(), "");
}

// With its output closed the decoder refuses to run (its own tests show that). With only its
// standard error closed it runs, and tells there when the meter's device comes back, which then
// holds the descriptor standard error had.
TEST(ClosedDescriptorsTest, TheDecodersNoticesDoNotGoToTheMeter) {
    TestProfile profile;
    Pty first;
    profile.LinkPort(1, first.SlavePath());
    ChildProgram decoder(QStringLiteral(DECODE_TOOL),
                         {QStringLiteral("--port"), QStringLiteral("1")}, {}, profile.WorkDir(),
                         [] { ::close(STDERR_FILENO); });
    ASSERT_TRUE(decoder.Started());
    // The frames' lines on its standard output tell it runs.
    const auto decodedLines = [&](std::size_t count) {
        return [&decoder, count] {
            const std::string decoded = decoder.Output();
            return static_cast<std::size_t>(std::count(decoded.begin(), decoded.end(), '\n')) >=
                   count;
        };
    };
    std::string sent;
    ASSERT_TRUE(FeedUntil(first, sent, decodedLines(2))) << decoder.Output();
    first.CloseMaster();
    Pty second;
    profile.LinkPort(1, second.SlavePath());
    ASSERT_TRUE(FeedUntil(second, sent, decodedLines(4))) << decoder.Output();
    decoder.Signal(SIGTERM);
    ASSERT_NE(decoder.Wait(kWaitMs), ChildProgram::kRunning);
    sent += SentToTheMeter(second);
    EXPECT_TRUE(sent.empty()) << Start(sent);
}

// The simulator is the meter: a reader of its line gets frames and nothing else.
TEST(ClosedDescriptorsTest, TheSimulatorsLineCarriesFramesOnly) {
    TestProfile profile;
    const QString link = profile.WorkFile("meter");
    ChildProgram sim(QStringLiteral(SIM_TOOL), {QStringLiteral("--link"), link}, {},
                     profile.WorkDir(), CloseOutputs);
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(link); }, kWaitMs));
    const int fd = ::open(link.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string got;
    constexpr std::size_t kFrameOnWire = 394;  // the sync byte and the frame
    constexpr std::size_t kWanted = 3 * kFrameOnWire;
    const bool enough = QTest::qWaitFor(
        [&] {
            pollfd ready{fd, POLLIN, 0};
            char chunk[512];
            if (::poll(&ready, 1, 50) > 0) {
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                got.append(chunk, n > 0 ? static_cast<std::size_t>(n) : 0);
            }
            return got.size() >= kWanted;
        },
        2 * kWaitMs);
    ::close(fd);
    sim.Signal(SIGTERM);
    sim.Wait(kWaitMs);
    ASSERT_TRUE(enough) << got.size() << " bytes";
    for (std::size_t frame = 0; frame + kFrameOnWire <= got.size(); frame += kFrameOnWire) {
        EXPECT_EQ(static_cast<unsigned char>(got[frame]), 0x8A)
            << "not a frame at byte " << frame << ": " << got.substr(frame, 80);
    }
}

}  // namespace
