// SPDX-License-Identifier: MIT
// Runs tolvexusb-decode as a user would, on a small captured stream.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    const fs::path dir =
        fs::temp_directory_path() / ("tolvex-decode-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out", err = dir / "err";
    const std::string command = std::string(DECODE_TOOL) + " " + arguments + " <" + input + " " +
                                (output.empty() ? ">" + out.string() : output) + " 2>" +
                                err.string();
    const int raw = std::system(command.c_str());
    ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
    fs::remove_all(dir);
    return r;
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
        {"a.bin b.bin", "one input file"},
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
        int errEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        ASSERT_EQ(::pipe(errEnds), 0);
        ::close(pipeEnds[0]);
        const std::string command = std::string(DECODE_TOOL) + " " + arguments + " " + kStream;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::dup2(errEnds[1], STDERR_FILENO);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        ::close(errEnds[1]);
        std::string err;
        char buffer[256];
        for (ssize_t n; (n = ::read(errEnds[0], buffer, sizeof buffer)) > 0;) {
            err.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(errEnds[0]);
        int raw = 0;
        ASSERT_EQ(::waitpid(child, &raw, 0), child);
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        EXPECT_EQ(err, "");
    }
}

}  // namespace
