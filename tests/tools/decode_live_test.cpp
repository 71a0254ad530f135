// SPDX-License-Identifier: MIT
// tolvexusb-decode --port against a real pseudo-terminal, mapped through the per-user link.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/pty.h"
#include "tests/support/stored_meter.h"
#include "tests/support/test_profile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

namespace {

const fs::path kFixtures = FIXTURES;
constexpr unsigned char kSync = 0x8A;
constexpr std::size_t kFrameBytes = 393;
constexpr const char* kClosed = "closed";

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The sample stream cut after each complete frame, so a test can send one frame at a time.
std::vector<std::string> FrameChunks() {
    const std::string stream = ReadFile(kFixtures / "sample_stream.bin");
    std::vector<std::string> chunks;
    std::size_t from = 0;
    for (std::size_t pos = stream.find(static_cast<char>(kSync)); pos != std::string::npos;
         pos = stream.find(static_cast<char>(kSync), pos + 1)) {
        const std::size_t end = pos + 1 + kFrameBytes;
        if (end > stream.size()) {
            break;
        }
        chunks.push_back(stream.substr(from, end - from));
        from = end;
    }
    return chunks;
}

// The tool's working folder, inside the test's own one, so that "../cal" is private too.
QString ToolWorkDir(const TestProfile& profile) {
    QString dir = profile.WorkFile(QStringLiteral("work"));
    QDir().mkpath(dir);
    return dir;
}

QStringList ToolArgs(const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments) {
        args << QString::fromStdString(a);
    }
    return args;
}

// tolvexusb-decode on the test's private profile; `inChild` may give it another standard output.
ChildProgram StartTool(const TestProfile& profile, const std::vector<std::string>& arguments,
                       const std::function<void()>& inChild = {}) {
    return ChildProgram(QStringLiteral(DECODE_TOOL), ToolArgs(arguments), {}, ToolWorkDir(profile),
                        inChild);
}

// True once the tool holds `device` open.
bool WaitUntilHolding(const ChildProgram& tool, const std::string& device) {
    const fs::path proc = "/proc/" + std::to_string(tool.Pid());
    std::error_code ec;
    const fs::path program = fs::canonical(DECODE_TOOL, ec);
    return QTest::qWaitFor(
        [&] {
            // Between fork and exec the child still holds this test's own descriptors.
            if (fs::read_symlink(proc / "exe", ec) != program) {
                return false;
            }
            for (const auto& entry : fs::directory_iterator(proc / "fd", ec)) {
                if (fs::read_symlink(entry.path(), ec) == device) {
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
}

// Sends `signal` (0: none) and returns the exit status once the tool has ended.
int Finish(ChildProgram& tool, int signal) {
    if (signal != 0) {
        tool.Signal(signal);
    }
    return tool.Wait();
}

// "YYYY-MM-DD HH:MM:SS.mmm," at the start of `row`, as a time; false when the form differs.
bool ParseTimeColumn(const std::string& row, Clock::time_point& when) {
    std::tm local{};
    int millis = -1;
    char comma = 0;
    int used = 0;
    if (std::sscanf(row.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d%c%n", &local.tm_year, &local.tm_mon,
                    &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec, &millis, &comma,
                    &used) != 8 ||
        used != 24 || comma != ',' || millis < 0 || millis > 999) {
        return false;
    }
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    when = Clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(millis);
    return true;
}

std::string FirstLines(const std::string& file, std::size_t count) {
    std::string text;
    const std::vector<std::string> lines = Lines(ReadFile(kFixtures / file));
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
        text += lines[i] + "\n";
    }
    return text;
}

// The first `count` lines that decoding the sample file with the same options (without --port)
// gives.
std::vector<std::string> DecodeFileLines(const TestProfile& profile, std::vector<std::string> args,
                                         std::size_t count);

TEST(DecodeLivePort, PrintsEachFrameAsItArrivesUntilStopped) {
    const struct {
        std::vector<std::string> arguments;
        const char* expected;  // the same frames decoded from the file
        int stopSignal;
    } cases[] = {
        {{"--port", "3"}, "sample_stream.records.txt", SIGTERM},
        {{"--display", "--port", "3"}, "sample_stream.display.txt", SIGINT},
        {{"--port", "3", "--separator", ",", "--calibration", "../cal"}, nullptr, SIGTERM},
    };
    const std::vector<std::string> chunks = FrameChunks();
    ASSERT_GE(chunks.size(), 2u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        TestProfile profile;
        Pty line;
        ASSERT_FALSE(line.SlavePath().empty());
        profile.LinkPort(3, line.SlavePath());
        fs::copy_file(kFixtures / "calibrated.cal",
                      profile.WorkFile(QStringLiteral("cal")).toStdString());

        ChildProgram tool = StartTool(profile, c.arguments);
        ASSERT_TRUE(tool.Started());
        ASSERT_TRUE(WaitUntilHolding(tool, line.SlavePath())) << tool.ErrorOutput();
        // Each line appears before the next frame is sent.
        line.Write(chunks[0]);
        EXPECT_EQ(Lines(tool.WaitForLines(1)).size(), 1u);
        line.Write(chunks[1]);
        tool.WaitForLines(2);
        EXPECT_EQ(Finish(tool, c.stopSignal), 0) << tool.ErrorOutput();
        if (c.expected != nullptr) {
            EXPECT_EQ(tool.Output(), FirstLines(c.expected, 2));
        } else {
            EXPECT_EQ(Lines(tool.Output()), DecodeFileLines(profile, c.arguments, 2));
        }
        EXPECT_EQ(tool.ErrorOutput(), "");
    }
}

TEST(DecodeLivePort, StatsArePrintedWhenStopped) {
    const std::vector<std::string> chunks = FrameChunks();
    ASSERT_EQ(chunks.size(), 3u);
    for (const int stopSignal : {SIGINT, SIGTERM}) {
        TestProfile profile;
        Pty line;
        ASSERT_FALSE(line.SlavePath().empty());
        profile.LinkPort(3, line.SlavePath());
        ChildProgram tool = StartTool(profile, {"--stats", "--port", "3", "--meter", "stats"});
        ASSERT_TRUE(tool.Started());
        ASSERT_TRUE(WaitUntilHolding(tool, line.SlavePath())) << tool.ErrorOutput();
        for (const std::string& chunk : chunks) {
            line.Write(chunk);
        }
        // Nothing is printed before the end, so the wait is on the tool having taken the frames:
        // its store has them once it has. (What the process has read in all counts other files
        // too, and an empty line queue may only mean the bytes are still on their way.) The
        // assertions on the output below say what was missing.
        static_cast<void>(QTest::qWaitFor(
            [&] { return StoredVoltages(profile.DefaultStore(), "stats").size() >= 3; }, kWaitMs));
        EXPECT_EQ(Finish(tool, stopSignal), 0) << tool.ErrorOutput();
        // What the readings add up to follows the times the frames came at, here as fast as
        // the line took them: the channels are the capture's.
        const std::string out = tool.Output();
        EXPECT_EQ(out.substr(0, out.find("\n\ntotal\tvalue\nrun_time_s\t")),
                  "channel\tcount\tmin\tmax\tmean\n"
                  "voltage_V\t3\t-0.026\t126.250\t42.960\n"
                  "current_A\t2\t0.00200\t1.000\t0.50100\n"
                  "power_W\t1\t-0.026000\t-0.026000\t-0.026000\n"
                  "power_VA\t1\t0.00531600\t0.00531600\t0.00531600")
            << out;
        EXPECT_EQ(tool.ErrorOutput(), "");
    }
}

// The comma before charge_Ah, the first of the totals, counted from 0 after the time.
constexpr int kCommaBeforeTotals = 12;

// Where the `n`th comma (0 the first) of `row` is.
std::size_t NthComma(const std::string& row, int n) {
    std::size_t at = row.find(',');
    for (int k = 0; k < n && at != std::string::npos; ++k) {
        at = row.find(',', at + 1);
    }
    return at;
}

TEST(DecodeLivePort, CsvRowsStartWithTheLocalTimeOfTheFrame) {
    const std::vector<std::string> chunks = FrameChunks();
    const std::vector<std::string> fileRows = Lines(ReadFile(kFixtures / "sample_stream.csv"));
    ASSERT_GE(chunks.size(), 2u);
    ASSERT_GE(fileRows.size(), 3u);
    TestProfile profile;
    Pty line;
    profile.LinkPort(7, line.SlavePath());
    ChildProgram tool = StartTool(profile, {"--csv", "--port", "7"});
    ASSERT_TRUE(WaitUntilHolding(tool, line.SlavePath())) << tool.ErrorOutput();

    std::vector<Clock::time_point> sent;
    for (std::size_t k = 0; k < 2; ++k) {
        sent.push_back(Clock::now());
        line.Write(chunks[k]);
        // The header comes with the first row.
        ASSERT_EQ(Lines(tool.WaitForLines(k + 2)).size(), k + 2) << tool.Output();
    }
    const Clock::time_point done = Clock::now();
    EXPECT_EQ(Finish(tool, SIGTERM), 0) << tool.ErrorOutput();

    const std::vector<std::string> rows = Lines(tool.Output());
    ASSERT_EQ(rows.size(), 3u) << tool.Output();
    EXPECT_EQ(rows[0], "time," + fileRows[0]);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string& row = rows[k + 1];
        Clock::time_point when;
        ASSERT_TRUE(ParseTimeColumn(row, when)) << row;
        // The frame's fields as the file decodes; its totals follow the times it came at.
        const std::size_t totals = NthComma(fileRows[k + 1], kCommaBeforeTotals);
        ASSERT_NE(totals, std::string::npos) << fileRows[k + 1];
        EXPECT_EQ(row.substr(24, totals), fileRows[k + 1].substr(0, totals));
        // The stamp is taken when the frame arrived: after it was sent, before the next one.
        const Clock::time_point before = std::chrono::floor<std::chrono::milliseconds>(sent[k]);
        const Clock::time_point after = k + 1 < sent.size() ? sent[k + 1] : done;
        EXPECT_GE(when, before) << row;
        EXPECT_LE(when, after) << row;
    }
}

TEST(DecodeLivePort, WaitsForADeviceThatWentAwayAndGoesOn) {
    const std::vector<std::string> chunks = FrameChunks();
    ASSERT_GE(chunks.size(), 2u);
    TestProfile profile;
    auto first = std::make_unique<Pty>();
    profile.LinkPort(5, first->SlavePath());
    ChildProgram tool = StartTool(profile, {"--port", "5"});
    ASSERT_TRUE(WaitUntilHolding(tool, first->SlavePath())) << tool.ErrorOutput();
    first->Write(chunks[0]);
    ASSERT_EQ(Lines(tool.WaitForLines(1)).size(), 1u);

    first->CloseMaster();
    const std::vector<std::string> gone = Lines(tool.WaitForErrorLines(1));
    ASSERT_EQ(gone.size(), 1u) << tool.ErrorOutput();
    EXPECT_NE(gone[0].find("device gone"), std::string::npos) << tool.ErrorOutput();

    // The adapter comes back under another name; the link follows it.
    Pty second;
    profile.LinkPort(5, second.SlavePath());
    ASSERT_TRUE(WaitUntilHolding(tool, second.SlavePath())) << tool.ErrorOutput();
    ASSERT_EQ(Lines(tool.WaitForErrorLines(2)).size(), 2u) << tool.ErrorOutput();
    second.Write(chunks[1]);
    ASSERT_EQ(Lines(tool.WaitForLines(2)).size(), 2u) << tool.ErrorOutput();

    EXPECT_EQ(Finish(tool, SIGTERM), 0) << tool.ErrorOutput();
    EXPECT_EQ(tool.Output(), FirstLines("sample_stream.records.txt", 2));
    const std::vector<std::string> notes = Lines(tool.ErrorOutput());
    ASSERT_EQ(notes.size(), 2u) << tool.ErrorOutput();
    EXPECT_NE(notes[1].find("device back"), std::string::npos) << tool.ErrorOutput();
}

// Whether some program holds the lock on `device`.
bool IsLocked(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

TEST(DecodeLivePort, WaitsForADeviceThatIsNotThereYetAndLogsItOnceItCanBeHad) {
    const std::vector<std::string> chunks = FrameChunks();
    ASSERT_GE(chunks.size(), 1u);
    const struct {
        const char* name;
        const char* mentions;
        bool heldByAnother;  // otherwise the link leads to a device that appears later
    } cases[] = {
        {"link to a device not there yet", "no device at ", false},
        {"busy", "is busy", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProfile profile;
        Pty line;
        const fs::path appears = profile.WorkFile(QStringLiteral("ttyMeter")).toStdString();
        std::unique_ptr<ChildProgram> holder;
        if (c.heldByAnother) {
            profile.LinkPort(4, line.SlavePath());
            holder = std::make_unique<ChildProgram>(QStringLiteral(DECODE_TOOL),
                                                    ToolArgs({"--port", "4"}),
                                                    QProcessEnvironment(), ToolWorkDir(profile));
            // Open is not enough: the lock is taken a moment later.
            ASSERT_TRUE(QTest::qWaitFor([&] { return IsLocked(line.SlavePath()); }, kWaitMs))
                << holder->ErrorOutput();
            profile.LinkPort(2, line.SlavePath());
        } else {
            profile.LinkPort(2, appears.string());
        }

        ChildProgram tool = StartTool(profile, {"--port", "2"});
        const std::vector<std::string> said = Lines(tool.WaitForErrorLines(1));
        ASSERT_EQ(said.size(), 1u) << tool.ErrorOutput();
        EXPECT_EQ(said[0].rfind("tolvexusb-decode: port 2 (", 0), 0u) << said[0];
        EXPECT_NE(said[0].find(c.mentions), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("trying again every second"), std::string::npos) << said[0];

        if (holder) {
            EXPECT_EQ(Finish(*holder, SIGTERM), 0) << holder->ErrorOutput();
        } else {
            fs::create_symlink(line.SlavePath(), appears);
        }
        ASSERT_TRUE(WaitUntilHolding(tool, line.SlavePath())) << tool.ErrorOutput();
        line.Write(chunks[0]);
        ASSERT_EQ(Lines(tool.WaitForLines(1)).size(), 1u) << tool.ErrorOutput();
        EXPECT_EQ(Finish(tool, SIGTERM), 0) << tool.ErrorOutput();
        EXPECT_EQ(tool.Output(), FirstLines("sample_stream.records.txt", 1));
        const std::vector<std::string> notes = Lines(tool.ErrorOutput());
        ASSERT_EQ(notes.size(), 2u) << tool.ErrorOutput();
        EXPECT_NE(notes[1].find("device ready"), std::string::npos) << tool.ErrorOutput();
    }
}

// Half a frame, the line hangs up, and the meter comes back in the middle of another frame with
// more bytes than the half frame lacks: no line may be made of the two.
TEST(DecodeLivePort, NeverPrintsAFrameMadeOfBytesFromTwoConnections) {
    const std::vector<std::string> chunks = FrameChunks();
    ASSERT_GE(chunks.size(), 3u);
    // Each chunk ends with a whole frame: its sync byte and 393 bytes.
    const auto frameOf = [](const std::string& chunk) {
        return chunk.substr(chunk.size() - kFrameBytes);
    };
    const std::string half =
        static_cast<char>(kSync) + frameOf(chunks[1]).substr(0, kFrameBytes / 2);
    const std::string tail = frameOf(chunks[0]).substr(kFrameBytes - 200);
    ASSERT_EQ(tail.find(static_cast<char>(kSync)), std::string::npos);
    ASSERT_GE(half.size() - 1 + tail.size(), kFrameBytes);

    TestProfile profile;
    auto first = std::make_unique<Pty>();
    profile.LinkPort(6, first->SlavePath());
    ChildProgram tool = StartTool(profile, {"--port", "6"});
    ASSERT_TRUE(WaitUntilHolding(tool, first->SlavePath())) << tool.ErrorOutput();
    first->Write(chunks[0]);
    ASSERT_EQ(Lines(tool.WaitForLines(1)).size(), 1u) << tool.ErrorOutput();
    first->Write(half);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->AllTaken(); }, kWaitMs));
    first->CloseMaster();
    ASSERT_EQ(Lines(tool.WaitForErrorLines(1)).size(), 1u) << tool.ErrorOutput();

    Pty second;
    profile.LinkPort(6, second.SlavePath());
    ASSERT_TRUE(WaitUntilHolding(tool, second.SlavePath())) << tool.ErrorOutput();
    second.Write(tail);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.AllTaken(); }, kWaitMs));
    second.Write(chunks[2]);
    tool.WaitForLines(2);
    EXPECT_EQ(Finish(tool, SIGTERM), 0) << tool.ErrorOutput();

    const std::vector<std::string> expected = Lines(FirstLines("sample_stream.records.txt", 3));
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(Lines(tool.Output()), (std::vector<std::string>{expected[0], expected[2]}))
        << "a line was made of bytes from before and after the loss";
}

// Only terminals are devices: a port link to a folder or a named pipe is told as such, on
// standard error, and not listed.
TEST(DecodeListPorts, NamesEachDeviceWithThePortNumbersThatOpenIt) {
    TestProfile profile;
    Pty line;
    profile.LinkPort(3, line.SlavePath());
    profile.LinkPort(8, line.SlavePath());
    const std::string fifo = profile.WorkFile(QStringLiteral("meter.fifo")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    profile.LinkPort(4, fifo);
    profile.LinkPort(6, "/");
    ChildProgram tool = StartTool(profile, {"--list-ports"});
    EXPECT_EQ(Finish(tool, 0), 0) << tool.ErrorOutput();
    const std::vector<std::string> lines = Lines(tool.Output());
    EXPECT_NE(std::find(lines.begin(), lines.end(), line.SlavePath() + "  ports 3, 8"), lines.end())
        << tool.Output();
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind("/dev/", 0), 0u) << "each line starts with the device: " << l;
    }
    const auto leadsTo = [&](int n, const std::string& device) {
        return "tolvexusb-decode: port " + std::to_string(n) + ": " +
               profile.LinkPath(n).toStdString() + " leads to " + device +
               ", which is not a serial device\n";
    };
    EXPECT_EQ(tool.ErrorOutput(), leadsTo(4, fifo) + leadsTo(6, "/"));
}

std::vector<std::string> DecodeFileLines(const TestProfile& profile, std::vector<std::string> args,
                                         std::size_t count) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--port") {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    args.push_back((kFixtures / "sample_stream.bin").string());
    ChildProgram tool = StartTool(profile, args);
    EXPECT_EQ(Finish(tool, 0), 0) << tool.ErrorOutput();
    std::vector<std::string> lines = Lines(tool.Output());
    lines.resize(std::min(lines.size(), count));
    return lines;
}

// Standard output that fails while logging: the tool stops at the first failed write instead of
// reading on, with one line saying why, or quietly when the reader has gone.
TEST(DecodeLivePort, StopsAtTheFirstFailedWrite) {
    const std::vector<std::string> chunks = FrameChunks();
    ASSERT_GE(chunks.size(), 1u);
    const struct {
        const char* name;
        const char* standardOutput;  // none: a pipe whose reader leaves
        rlim_t sizeLimit;            // of the files the tool writes, 0 for none
        const char* err;
    } cases[] = {
        {"full", "/dev/full", 0,
         "tolvexusb-decode: cannot write to standard output: No space left on device\n"},
        {"closed", kClosed, 0,
         "tolvexusb-decode: cannot write to standard output: Bad file descriptor\n"},
        {"reader gone", nullptr, 0, ""},
        // Room for half a record line, then the limit: not the end by SIGXFSZ.
        {"file size limit", "out.txt", 10,
         "tolvexusb-decode: cannot write to standard output: File too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProfile profile;
        Pty line;
        profile.LinkPort(6, line.SlavePath());
        // The reader of the tool's standard output, for the case where it goes away.
        int reader[2];
        ASSERT_EQ(::pipe2(reader, O_CLOEXEC), 0);
        const std::string output =
            c.standardOutput == nullptr || c.standardOutput == kClosed
                ? std::string()
                : (fs::path(profile.WorkDir().toStdString()) / c.standardOutput).string();
        const bool closed = c.standardOutput == kClosed;
        const rlim_t sizeLimit = c.sizeLimit;
        const int pipeEnd = reader[1];
        // In the child, between fork and exec: plain system calls only. The store, which the
        // size limit would stop too, is not what this is about.
        ChildProgram tool = StartTool(
            profile, {"--no-history", "--port", "6"}, [&output, closed, sizeLimit, pipeEnd] {
                if (closed) {
                    ::close(STDOUT_FILENO);
                } else {
                    ::dup2(
                        output.empty() ? pipeEnd : ::open(output.c_str(), O_WRONLY | O_CREAT, 0644),
                        STDOUT_FILENO);
                }
                if (sizeLimit != 0) {
                    LimitFileSizeInChild(sizeLimit);
                }
            });
        ::close(reader[1]);
        // Without a standard output the tool ends before it opens the port.
        if (c.standardOutput != kClosed) {
            ASSERT_TRUE(WaitUntilHolding(tool, line.SlavePath())) << tool.ErrorOutput();
        }
        ::close(reader[0]);
        line.Write(chunks[0]);
        EXPECT_EQ(tool.Wait(kWaitMs), 1) << ChildProgram::kKilled << ": ended by a signal, "
                                         << ChildProgram::kRunning << ": still running";
        EXPECT_EQ(tool.ErrorOutput(), c.err);
    }
}

}  // namespace
