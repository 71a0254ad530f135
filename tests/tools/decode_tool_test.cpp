// SPDX-License-Identifier: MIT
// Runs tolvexusb-decode as a user would, on a small captured stream.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_profile.h"
#include "tools/frame_encoder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path kFixtures = FIXTURES;
const std::string kStream = (kFixtures / "sample_stream.bin").string();

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// `arguments`, `input` and `output` go through /bin/sh, so tests quote them; `output` is a
// redirection of standard output in place of the one the run collects.
ToolRun Decode(const std::string& arguments, const std::string& input = "/dev/null",
               const std::string& output = "") {
    const std::string command =
        std::string(DECODE_TOOL) + " " + arguments + " <" + input + " " + output;
    ChildProgram shell(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QString::fromStdString(command)});
    const int status = shell.Wait();
    return {status, shell.Output(), shell.ErrorOutput()};
}

TEST(DecodeTool, OutputFormsMatchTheRecordedStream) {
    const struct {
        const char* arguments;
        const char* expected;
    } cases[] = {
        {"", "sample_stream.records.txt"},
        {"--display", "sample_stream.display.txt"},
        {"--csv", "sample_stream.csv"},
    };
    for (const auto& c : cases) {
        const ToolRun fromFile = Decode(std::string(c.arguments) + " " + kStream);
        EXPECT_EQ(fromFile.status, 0) << c.arguments << fromFile.err;
        EXPECT_EQ(fromFile.out, ReadFile(kFixtures / c.expected)) << c.arguments;
        EXPECT_EQ(fromFile.err, "");
        // Standard input, absent or as "-", gives the same.
        EXPECT_EQ(Decode(c.arguments, kStream).out, fromFile.out) << c.arguments;
        EXPECT_EQ(Decode(std::string(c.arguments) + " -", kStream).out, fromFile.out);
    }
}

TEST(DecodeTool, SeparatorAndCalibration) {
    const ToolRun comma = Decode("--separator , " + kStream);
    EXPECT_EQ(comma.status, 0);
    EXPECT_EQ(comma.out, "+ 2,65 V \t ~ 2,00 mA\n- 26 mV \t + 1,00 A\n+ 126 V \t + ---\n");

    const ToolRun calibrated =
        Decode("--calibration " + (kFixtures / "calibrated.cal").string() + " " + kStream);
    EXPECT_EQ(calibrated.status, 0);
    EXPECT_EQ(calibrated.out.substr(0, calibrated.out.find('\n')), "+ 2.68 V \t ~ 2.00 mA");
    EXPECT_EQ(calibrated.err, "");

    // Not a calibration: one line on standard error, then the uncalibrated output.
    const ToolRun invalid = Decode("--calibration " + kStream + " " + kStream);
    EXPECT_EQ(invalid.status, 0);
    EXPECT_EQ(invalid.out, ReadFile(kFixtures / "sample_stream.records.txt"));
    EXPECT_EQ(std::count(invalid.err.begin(), invalid.err.end(), '\n'), 1) << invalid.err;
    EXPECT_NE(invalid.err.find("calibration"), std::string::npos);
}

// A calibration that is not a regular file is not read, and the decoder says why instead of
// waiting for a writer that never comes.
TEST(DecodeTool, ACalibrationThatIsNotARegularFileIsRefusedWithTheReason) {
    const TestProfile profile;
    const fs::path dir = profile.WorkDir().toStdString();
    const fs::path fifo = dir / "pipe.cal";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path missing = dir / "missing.cal";
    const fs::path dangling = dir / "dangling.cal";
    fs::create_symlink(missing, dangling);
    const struct {
        fs::path path;
        std::string reason;
    } cases[] = {
        {fifo, fifo.string() + " is not a regular file"},
        {dir, dir.string() + " is not a regular file"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {missing, "cannot read " + missing.string() + ": No such file or directory"},
        {dangling, "cannot read " + dangling.string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Decode("--calibration '" + c.path.string() + "' " + kStream);
        EXPECT_EQ(run.status, 0) << c.path;
        EXPECT_EQ(run.out, ReadFile(kFixtures / "sample_stream.records.txt")) << c.path;
        EXPECT_EQ(run.err, "tolvexusb-decode: " + c.reason + "; decoding uncalibrated\n");
    }
}

TEST(DecodeTool, NoCompleteFramePrintsNothing) {
    const std::string partial = (kFixtures / "calibrated.cal").string();  // 60 bytes, no frame
    for (const char* arguments : {"", "--csv", "--display"}) {
        const ToolRun r = Decode(arguments, partial);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST(DecodeTool, HelpAndVersionExitZero) {
    const std::string version = std::string("tolvexusb-decode ") + TOLVEX_VERSION + "\n";
    const struct {
        const char* arguments;
        bool help;
    } cases[] = {
        {"--help", true},
        {"--csv --help", true},
        {"--help --bogus", true},
        {"--version", false},
        {"--separator , --version", false},
    };
    for (const auto& c : cases) {
        const ToolRun r = Decode(c.arguments, kStream);
        EXPECT_EQ(r.status, 0) << c.arguments;
        EXPECT_EQ(r.err, "") << c.arguments;
        if (c.help) {
            // Every option is described, and nothing was decoded.
            for (const char* option : {"--separator C", "--calibration FILE", "--display", "--csv",
                                       "--port N", "--help", "--version"}) {
                EXPECT_NE(r.out.find(option), std::string::npos) << option;
            }
            EXPECT_EQ(r.out.find(" V \t "), std::string::npos);
        } else {
            EXPECT_EQ(r.out, version) << c.arguments;
        }
    }
}

TEST(DecodeTool, StatsSummariseTheStream) {
    const ToolRun r = Decode("--stats " + kStream);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // (2.658 - 0.026 + 126.250) / 3 and (0.00200 + 1.00000) / 2; the third frame has no current.
    // The first frame's current alternates: 2.658 V x 2.00 mA is apparent power; the second's
    // -26 mV x 1.000 A is real. Each holds for 205 ms, the meter's pace: 0.00200 A and 1.000 A
    // make 205.41 A ms, -0.026 W 5.33 W ms, 0.005316 VA 1.08978 VA ms.
    EXPECT_EQ(r.out,
              "channel\tcount\tmin\tmax\tmean\n"
              "voltage_V\t3\t-0.026\t126.250\t42.960\n"
              "current_A\t2\t0.00200\t1.000\t0.50100\n"
              "power_W\t1\t-0.026000\t-0.026000\t-0.026000\n"
              "power_VA\t1\t0.00531600\t0.00531600\t0.00531600\n"
              "\n"
              "total\tvalue\n"
              "run_time_s\t0.41\n"
              "charge_Ah\t5.705833333e-05\n"
              "energy_Wh\t-1.480555556e-06\n"
              "energy_VAh\t3.027166667e-07\n");
    // The decimal separator belongs to the texts, not to the numbers.
    EXPECT_EQ(Decode("--stats --separator , " + kStream).out, r.out);

    const ToolRun empty = Decode("--stats /dev/null");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out,
              "channel\tcount\tmin\tmax\tmean\nvoltage_V\t0\t\t\t\ncurrent_A\t0\t\t\t\n"
              "power_W\t0\t\t\t\npower_VA\t0\t\t\t\n\ntotal\tvalue\nrun_time_s\t0\n"
              "charge_Ah\t0\nenergy_Wh\t0\nenergy_VAh\t0\n");
}

// Fields keep an empty last one ("a,b," has three); lines end with their '\n' and have none.
std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, at)) {
        parts.push_back(part);
    }
    if (!text.empty() && text.back() == at && at != '\n') {
        parts.emplace_back();
    }
    return parts;
}

// A frame for every voltage range, every current range on both inputs, at values that fill the
// texts' digits differently.
std::string WriteEveryRangeStream(const fs::path& dir) {
    std::string bytes;
    const std::int32_t voltages[] = {7, 999, 1005, 12345, 99999, 123456, 400000};
    const std::int32_t currents[] = {3, 200, 1234, 12345, 54321};
    int k = 0;
    for (char v = 'A'; v <= 'H'; ++v) {
        for (char c = 'A'; c <= 'D'; ++c) {
            for (const bool high : {false, true}) {
                for (int n = 0; n < 3; ++n, ++k) {
                    FrameTarget target;
                    target.voltage = {v, voltages[k % 7], SignalKind::kSteadyPositive};
                    target.current = {
                        c, currents[k % 5],
                        k % 2 ? SignalKind::kAlternating : SignalKind::kSteadyNegative};
                    target.highCurrent = high;
                    const Frame frame = EncodeFrame(target).frame;
                    bytes += static_cast<char>(kSyncByte);
                    bytes.append(reinterpret_cast<const char*>(frame.data()), frame.size());
                }
            }
        }
    }
    const fs::path path = dir / "every_range.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// The number shown in a display text ("+12.3 V", "~123.45 mA") cut from a volts or amperes text;
// a steady negative mark ("-2.00 mA") makes the number negative.
bool SiTruncatesToText(const std::string& si, const std::string& display) {
    std::string value = display.substr(1, display.find(' ') - 1);
    if (display[0] == '-' && value[0] != '-' &&
        value.find_first_not_of("0.") != std::string::npos) {
        value.insert(0, 1, '-');
    }
    const bool milli = display.find(" m") != std::string::npos;
    const auto point = value.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : value.size() - point - 1;
    // Shift the SI text's point three places for milli, then keep the text's decimals.
    std::string digits = si;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) {
        digits.erase(0, 1);
    }
    auto siPoint = digits.find('.');
    std::string whole = digits.substr(0, siPoint);
    std::string fraction = siPoint == std::string::npos ? "" : digits.substr(siPoint + 1);
    fraction.append(8, '0');
    if (milli) {
        whole += fraction.substr(0, 3);
        fraction.erase(0, 3);
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    std::string cut = whole + (decimals > 0 ? "." + fraction.substr(0, decimals) : "");
    if (negative && cut.find_first_not_of("0.") != std::string::npos) {
        cut = "-" + cut;
    }
    return cut == value;
}

TEST(DecodeTool, SiColumnsAndStatsAgreeWithTheTextsOnEveryRange) {
    const TestProfile profile;
    const std::string stream = WriteEveryRangeStream(profile.WorkDir().toStdString());
    const ToolRun display = Decode("--display " + stream);
    const ToolRun csv = Decode("--csv " + stream);
    const ToolRun stats = Decode("--stats " + stream);
    const std::vector<std::string> displayRows = Split(display.out, '\n');
    std::vector<std::string> csvRows = Split(csv.out, '\n');
    ASSERT_EQ(csvRows.size(), displayRows.size() + 1);
    ASSERT_EQ(displayRows.size(), 8u * 4 * 2 * 3);

    long double voltSum = 0, ampSum = 0;
    double voltMin = 1e300, voltMax = -1e300, ampMin = 1e300, ampMax = -1e300;
    std::string voltMinText, voltMaxText, ampMinText, ampMaxText;
    for (std::size_t i = 0; i < displayRows.size(); ++i) {
        const std::vector<std::string> shown = Split(displayRows[i], '\t');
        const std::vector<std::string> row = Split(csvRows[i + 1], ',');
        ASSERT_EQ(row.size(), 16u) << csvRows[i + 1];
        const std::string& volts = row[9];
        const std::string& amps = row[10];
        EXPECT_TRUE(SiTruncatesToText(volts, shown[1])) << volts << " vs " << shown[1];
        EXPECT_TRUE(SiTruncatesToText(amps, shown[2])) << amps << " vs " << shown[2];
        // One digit per step of the range: the low input's ranges A and B read 0.01 mA.
        const std::size_t decimals = amps.size() - amps.find('.') - 1;
        const bool fine = shown[0][2] == 'A' || shown[0][2] == 'B';
        const bool high = shown[3] == "high";
        EXPECT_EQ(decimals, high ? (fine ? 4u : 3u) : (fine ? 5u : 4u)) << csvRows[i + 1];
        const double v = std::stod(volts), a = std::stod(amps);
        voltSum += std::stold(volts);
        ampSum += std::stold(amps);
        if (v < voltMin) {
            voltMin = v;
            voltMinText = volts;
        }
        if (v > voltMax) {
            voltMax = v;
            voltMaxText = volts;
        }
        if (a < ampMin) {
            ampMin = a;
            ampMinText = amps;
        }
        if (a > ampMax) {
            ampMax = a;
            ampMaxText = amps;
        }
    }
    const std::vector<std::string> lines = Split(stats.out, '\n');
    ASSERT_EQ(lines.size(), 11u) << stats.out;
    const std::vector<std::string> voltRow = Split(lines[1], '\t');
    const std::vector<std::string> ampRow = Split(lines[2], '\t');
    const long double n = static_cast<long double>(displayRows.size());
    EXPECT_EQ(voltRow[1], std::to_string(displayRows.size()));
    EXPECT_EQ(voltRow[2], voltMinText);
    EXPECT_EQ(voltRow[3], voltMaxText);
    EXPECT_NEAR(std::stold(voltRow[4]), voltSum / n, 0.001);
    EXPECT_EQ(ampRow[1], std::to_string(displayRows.size()));
    EXPECT_EQ(ampRow[2], ampMinText);
    EXPECT_EQ(ampRow[3], ampMaxText);
    EXPECT_NEAR(std::stold(ampRow[4]), ampSum / n, 0.00001);
}

TEST(DecodeTool, BadUseExitsTwoWithAMessage) {
    const struct {
        const char* arguments;
        const char* mentions;
    } cases[] = {
        {"--bogus", "--bogus"},
        {"/nonexistent/stream.bin", "/nonexistent/stream.bin"},
        {"--separator ''", "separator"},
        {"--separator ab", "separator"},
        {"--separator", "--separator"},
        {"--csv --display", "--display"},
        {"--stats --csv", "exclude"},
        // A CSV's numbers always have '.': a separator asked for there is refused, not ignored.
        {"--csv --separator ,", "--csv always writes '.'"},
        {"--separator . --csv", "--csv always writes '.'"},
        {"--separator , --csv --port 3", "--csv always writes '.'"},
        {"--plot", "--plot"},
        {"--plot ''", "--plot"},
        {"--plot out.png --stats", "exclude"},
        {"--plot out.png --port 3", "--port"},
        {"a.bin b.bin", "extra operand 'b.bin'"},
        {"/", "/"},
        {"--port", "--port"},
        {"--port 0", "1 to 9"},
        {"--port 10", "1 to 9"},
        {"--port -1", "1 to 9"},
        {"--port x", "1 to 9"},
        {"--port +3", "1 to 9"},
        {"--port 3 a.bin", "exclude"},
        {"--bogus --help", "--bogus"},
    };
    for (const auto& c : cases) {
        const ToolRun r = Decode(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.arguments << ": " << r.err;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')).find("tolvexusb-decode: "), 0u) << r.err;
    }
}

// Standard output that fails: the first failed write is one line on standard error and status 1.
TEST(DecodeTool, AnOutputThatFailsIsOneLineAndStatusOne) {
    const struct {
        const char* arguments;
        const char* output;
        const char* reason;
    } cases[] = {
        {"", ">/dev/full", "No space left on device"},
        {"--csv", ">&-", "Bad file descriptor"},
        {"--help", ">/dev/full", "No space left on device"},
        {"--version", ">&-", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " " + c.output);
        const ToolRun r = Decode(std::string(c.arguments) + " " + kStream, "/dev/null", c.output);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("tolvexusb-decode: cannot write to standard output: ") +
                             c.reason + "\n");
    }
}

// Standard output into a pipe whose reader has gone: status 1 without a word, not SIGPIPE.
TEST(DecodeTool, AReaderThatLeftEndsTheRunQuietly) {
    for (const char* arguments : {"", "--display", "--help"}) {
        SCOPED_TRACE(arguments);
        int pipeEnds[2];
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        ::close(pipeEnds[0]);
        const std::string command = std::string(DECODE_TOOL) + " " + arguments + " " + kStream;
        const int writeEnd = pipeEnds[1];
        ChildProgram shell(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QString::fromStdString(command)}, {}, {},
                           [writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        ::close(pipeEnds[1]);
        const int status = shell.Wait();
        ASSERT_NE(status, ChildProgram::kKilled) << "ended by a signal";
        EXPECT_EQ(status, 1);
        EXPECT_EQ(shell.ErrorOutput(), "");
    }
}

// Standard output into a pipe that whoever started the tool left non-blocking, with a reader that
// is slow: the tool waits for it, as it does on a blocking pipe, and all of the output arrives.
// Before, the first write into the full pipe failed (EAGAIN) and the run ended with status 1.
TEST(DecodeTool, ASlowReaderOnANonBlockingPipeGetsAllOfTheOutput) {
    const TestProfile profile;
    const std::string stream = WriteEveryRangeStream(profile.WorkDir().toStdString());
    const ToolRun whole = Decode("--csv " + stream);
    ASSERT_EQ(whole.status, 0) << whole.err;
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
    // Smaller than the output, so the pipe fills up before the reader reads.
    const int capacity = ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
    ASSERT_GE(capacity, 4096);
    ASSERT_GT(whole.out.size(), static_cast<std::size_t>(capacity));
    const int writeEnd = pipeEnds[1];
    ChildProgram tool(QStringLiteral(DECODE_TOOL),
                      {QStringLiteral("--csv"), QString::fromStdString(stream)}, {}, {},
                      [writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    ::close(pipeEnds[1]);
    // The reader comes once the pipe is full, or once the tool gave up.
    const auto queued = [&] {
        int bytes = 0;
        return ::ioctl(pipeEnds[0], FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return queued() >= capacity; }, kWaitMs));
    std::string arrived;
    int status = ChildProgram::kRunning;
    for (char buffer[4096]; status == ChildProgram::kRunning || queued() > 0;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) {
            arrived.append(buffer, static_cast<std::size_t>(n));
        } else {
            status = tool.Wait(10);
        }
    }
    ::close(pipeEnds[0]);
    EXPECT_EQ(status, 0) << tool.ErrorOutput();
    EXPECT_EQ(tool.ErrorOutput(), "");
    EXPECT_EQ(arrived, whole.out);
}

// A file as standard output that reaches the file size limit (ulimit -f): one line and status 1,
// as for a full disk, not the end by SIGXFSZ.
TEST(DecodeTool, AFileSizeLimitIsOneLineAndStatusOne) {
    const TestProfile profile;
    const std::string stream = WriteEveryRangeStream(profile.WorkDir().toStdString());
    constexpr rlim_t kLimit = 4096;
    for (const char* form : {"--csv", "--display"}) {
        SCOPED_TRACE(form);
        const std::string output = profile.WorkFile(QStringLiteral("out.txt")).toStdString();
        // In the child, between fork and exec: plain system calls only.
        ChildProgram tool(
            QStringLiteral(DECODE_TOOL),
            {QString::fromLatin1(form), QString::fromStdString(stream)}, {}, {}, [&output] {
                ::dup2(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
                LimitFileSizeInChild(kLimit);
            });
        const int status = tool.Wait();
        ASSERT_NE(status, ChildProgram::kKilled) << "ended by a signal";
        EXPECT_EQ(status, 1);
        EXPECT_EQ(tool.ErrorOutput(),
                  "tolvexusb-decode: cannot write to standard output: File too large\n");
        EXPECT_EQ(fs::file_size(output), kLimit);
    }
}

}  // namespace
