// SPDX-License-Identifier: MIT
// tolvexusb-decode --port against a real pseudo-terminal, mapped through the per-user link.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

namespace {

const fs::path kFixtures = FIXTURES;
constexpr unsigned char kSync = 0x8A;
constexpr std::size_t kFrameBytes = 393;
constexpr auto kGenerousWait = std::chrono::seconds(10);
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

// Temporary XDG_CONFIG_HOME (with the Halvorn folder) and working folder for the tool.
class LiveScratch {
  public:
    LiveScratch() {
        char pattern[] = "/tmp/tolvex-live-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(ConfigHome() / "Halvorn");
        fs::create_directories(WorkDir());
    }
    ~LiveScratch() { fs::remove_all(root_); }
    LiveScratch(const LiveScratch&) = delete;
    LiveScratch& operator=(const LiveScratch&) = delete;

    fs::path ConfigHome() const { return root_ / "config"; }
    fs::path WorkDir() const { return root_ / "work"; }
    void Link(int port, const std::string& target) const {
        fs::create_symlink(target, ConfigHome() / "Halvorn" / ("com" + std::to_string(port)));
    }

  private:
    fs::path root_;
};

class LivePseudoTerminal {
  public:
    LivePseudoTerminal() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
            // Not inherited by the tool, or closing the master here would not end the line.
            ::fcntl(master_, F_SETFD, FD_CLOEXEC);
            ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
            termios tio{};
            ::tcgetattr(slave_, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(slave_, TCSANOW, &tio);
            slavePath_ = name;
        }
    }
    ~LivePseudoTerminal() {
        CloseMaster();
        ::close(slave_);
    }
    // The meter side goes away, as when a USB adapter is pulled.
    void CloseMaster() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }
    LivePseudoTerminal(const LivePseudoTerminal&) = delete;
    LivePseudoTerminal& operator=(const LivePseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    // True once the reader has taken everything written so far. Polling the line first moves
    // bytes still on their way from the meter's end into the line's queue, so none is missed.
    bool AllTaken() const {
        pollfd p{slave_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }
    bool Write(const std::string& bytes) const {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Bytes written to the line that nobody has read yet.
    int Unread() const {
        int pending = -1;
        return ::ioctl(slave_, FIONREAD, &pending) == 0 ? pending : -1;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// tolvexusb-decode running in the scratch folders, its output collected through pipes.
class ToolProcess {
  public:
    // With `standardOutput` the tool writes there instead of into the pipe that `out` collects,
    // or, with kClosed, starts with standard output closed.
    ToolProcess(const LiveScratch& scratch, const std::vector<std::string>& arguments,
                const char* standardOutput = nullptr) {
        std::vector<std::string> args{DECODE_TOOL};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + scratch.ConfigHome().string()};
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) {
                env.emplace_back(*e);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        const std::string workDir = scratch.WorkDir().string();

        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            if (standardOutput == kClosed) {
                ::close(STDOUT_FILENO);
            } else {
                ::dup2(standardOutput == nullptr ? out[1] : ::open(standardOutput, O_WRONLY),
                       STDOUT_FILENO);
            }
            ::dup2(err[1], STDERR_FILENO);
            ::close(out[0]);
            ::close(err[0]);
            if (::chdir(workDir.c_str()) == 0) {
                ::execve(argv[0], argv.data(), envp.data());
            }
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~ToolProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // True once the tool holds `device` open.
    bool WaitUntilHolding(const std::string& device) const {
        const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
        const fs::path proc = "/proc/" + std::to_string(pid_);
        const fs::path fds = proc / "fd";
        std::error_code ec;
        const fs::path tool = fs::canonical(DECODE_TOOL, ec);
        while (std::chrono::steady_clock::now() < deadline) {
            // Between fork and exec the child still holds this test's own descriptors.
            if (fs::read_symlink(proc / "exe", ec) != tool) {
                ::usleep(1000);
                continue;
            }
            for (const auto& entry : fs::directory_iterator(fds, ec)) {
                if (fs::read_symlink(entry.path(), ec) == device) {
                    return true;
                }
            }
            ::usleep(10000);
        }
        return false;
    }

    // Bytes the tool has read through read(2) and its kin since it started.
    long long BytesRead() const {
        std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
        std::string key;
        long long value = 0;
        while (io >> key >> value) {
            if (key == "rchar:") {
                return value;
            }
        }
        return -1;
    }

    // Standard error so far, waiting until it holds `count` whole lines.
    std::string WaitForErrorLines(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
        while (Lines(err).size() < count || (!err.empty() && err.back() != '\n')) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Drain(err_, err, static_cast<int>(left.count()))) {
                break;
            }
        }
        return err;
    }

    // Standard output so far, waiting until it holds `count` whole lines.
    std::string WaitForLines(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
        while (Lines(out).size() < count || (!out.empty() && out.back() != '\n')) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Drain(out_, out, static_cast<int>(left.count()))) {
                break;
            }
        }
        return out;
    }

    // Sends `signal` (0: none) and returns the exit status, or -1 when it did not exit normally.
    int Finish(int signal) {
        if (signal != 0) {
            ::kill(pid_, signal);
        }
        while (Drain(out_, out, -1)) {
        }
        while (Drain(err_, err, -1)) {
        }
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        exited_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The exit status once the tool has ended by itself, -1 when a signal ended it, -2 when it
    // still runs after a generous wait.
    int ExitStatusWhenEnded() {
        const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
        int raw = 0;
        while (::waitpid(pid_, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return -2;
            }
            Drain(err_, err, 10);
        }
        exited_ = true;
        while (Drain(err_, err, -1)) {
        }
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The reader of the tool's standard output goes away.
    void CloseOutput() {
        ::close(out_);
        out_ = -1;
    }

    std::string out;
    std::string err;

  private:
    // Appends what one read brings; false at end of file or when nothing came in time.
    static bool Drain(int fd, std::string& into, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
};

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
std::vector<std::string> DecodeFileLines(const LiveScratch& scratch, std::vector<std::string> args,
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
        LiveScratch scratch;
        LivePseudoTerminal line;
        ASSERT_FALSE(line.SlavePath().empty());
        scratch.Link(3, line.SlavePath());
        fs::copy_file(kFixtures / "calibrated.cal", scratch.WorkDir() / "../cal");

        ToolProcess tool(scratch, c.arguments);
        ASSERT_TRUE(tool.Started());
        ASSERT_TRUE(tool.WaitUntilHolding(line.SlavePath())) << tool.err;
        // Each line appears before the next frame is sent.
        ASSERT_TRUE(line.Write(chunks[0]));
        EXPECT_EQ(Lines(tool.WaitForLines(1)).size(), 1u);
        ASSERT_TRUE(line.Write(chunks[1]));
        tool.WaitForLines(2);
        EXPECT_EQ(tool.Finish(c.stopSignal), 0) << tool.err;
        if (c.expected != nullptr) {
            EXPECT_EQ(tool.out, FirstLines(c.expected, 2));
        } else {
            EXPECT_EQ(Lines(tool.out), DecodeFileLines(scratch, c.arguments, 2));
        }
        EXPECT_EQ(tool.err, "");
    }
}

TEST(DecodeLivePort, StatsArePrintedWhenStopped) {
    const std::vector<std::string> chunks = FrameChunks();
    ASSERT_EQ(chunks.size(), 3u);
    for (const int stopSignal : {SIGINT, SIGTERM}) {
        LiveScratch scratch;
        LivePseudoTerminal line;
        ASSERT_FALSE(line.SlavePath().empty());
        scratch.Link(3, line.SlavePath());
        ToolProcess tool(scratch, {"--stats", "--port", "3"});
        ASSERT_TRUE(tool.Started());
        ASSERT_TRUE(tool.WaitUntilHolding(line.SlavePath())) << tool.err;
        // Nothing is printed before the end, so the wait is on the tool having read the frames.
        const long long before = tool.BytesRead();
        long long sent = 0;
        for (const std::string& chunk : chunks) {
            ASSERT_TRUE(line.Write(chunk));
            sent += static_cast<long long>(chunk.size());
        }
        const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
        while ((tool.BytesRead() - before < sent || line.Unread() != 0) &&
               std::chrono::steady_clock::now() < deadline) {
            ::usleep(10000);
        }
        EXPECT_EQ(tool.Finish(stopSignal), 0) << tool.err;
        EXPECT_EQ(tool.out,
                  "channel\tcount\tmin\tmax\tmean\n"
                  "voltage_V\t3\t0.026\t126.250\t42.978\n"
                  "current_A\t2\t0.00200\t1.000\t0.50100\n");
        EXPECT_EQ(tool.err, "");
    }
}

TEST(DecodeLivePort, CsvRowsStartWithTheLocalTimeOfTheFrame) {
    const std::vector<std::string> chunks = FrameChunks();
    const std::vector<std::string> fileRows = Lines(ReadFile(kFixtures / "sample_stream.csv"));
    ASSERT_GE(chunks.size(), 2u);
    ASSERT_GE(fileRows.size(), 3u);
    LiveScratch scratch;
    LivePseudoTerminal line;
    scratch.Link(7, line.SlavePath());
    ToolProcess tool(scratch, {"--csv", "--port", "7"});
    ASSERT_TRUE(tool.WaitUntilHolding(line.SlavePath())) << tool.err;

    std::vector<Clock::time_point> sent;
    for (std::size_t k = 0; k < 2; ++k) {
        sent.push_back(Clock::now());
        ASSERT_TRUE(line.Write(chunks[k]));
        // The header comes with the first row.
        ASSERT_EQ(Lines(tool.WaitForLines(k + 2)).size(), k + 2) << tool.out;
    }
    const Clock::time_point done = Clock::now();
    EXPECT_EQ(tool.Finish(SIGTERM), 0) << tool.err;

    const std::vector<std::string> rows = Lines(tool.out);
    ASSERT_EQ(rows.size(), 3u) << tool.out;
    EXPECT_EQ(rows[0], "time," + fileRows[0]);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string& row = rows[k + 1];
        Clock::time_point when;
        ASSERT_TRUE(ParseTimeColumn(row, when)) << row;
        EXPECT_EQ(row.substr(24), fileRows[k + 1]);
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
    LiveScratch scratch;
    auto first = std::make_unique<LivePseudoTerminal>();
    scratch.Link(5, first->SlavePath());
    ToolProcess tool(scratch, {"--port", "5"});
    ASSERT_TRUE(tool.WaitUntilHolding(first->SlavePath())) << tool.err;
    ASSERT_TRUE(first->Write(chunks[0]));
    ASSERT_EQ(Lines(tool.WaitForLines(1)).size(), 1u);

    first->CloseMaster();
    const std::vector<std::string> gone = Lines(tool.WaitForErrorLines(1));
    ASSERT_EQ(gone.size(), 1u) << tool.err;
    EXPECT_NE(gone[0].find("device gone"), std::string::npos) << tool.err;

    // The adapter comes back under another name; the link follows it.
    LivePseudoTerminal second;
    fs::remove(scratch.ConfigHome() / "Halvorn" / "com5");
    scratch.Link(5, second.SlavePath());
    ASSERT_TRUE(tool.WaitUntilHolding(second.SlavePath())) << tool.err;
    ASSERT_EQ(Lines(tool.WaitForErrorLines(2)).size(), 2u) << tool.err;
    ASSERT_TRUE(second.Write(chunks[1]));
    ASSERT_EQ(Lines(tool.WaitForLines(2)).size(), 2u) << tool.err;

    EXPECT_EQ(tool.Finish(SIGTERM), 0) << tool.err;
    EXPECT_EQ(tool.out, FirstLines("sample_stream.records.txt", 2));
    const std::vector<std::string> notes = Lines(tool.err);
    ASSERT_EQ(notes.size(), 2u) << tool.err;
    EXPECT_NE(notes[1].find("device back"), std::string::npos) << tool.err;
}

// Waits for `done`, or a generous deadline; false when it never held.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ::usleep(5000);
    }
    return true;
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
        LiveScratch scratch;
        LivePseudoTerminal line;
        const fs::path appears = scratch.WorkDir() / "ttyMeter";
        std::unique_ptr<ToolProcess> holder;
        if (c.heldByAnother) {
            scratch.Link(4, line.SlavePath());
            holder =
                std::make_unique<ToolProcess>(scratch, std::vector<std::string>{"--port", "4"});
            // Open is not enough: the lock is taken a moment later.
            ASSERT_TRUE(WaitFor([&] { return IsLocked(line.SlavePath()); })) << holder->err;
            scratch.Link(2, line.SlavePath());
        } else {
            scratch.Link(2, appears.string());
        }

        ToolProcess tool(scratch, {"--port", "2"});
        const std::vector<std::string> said = Lines(tool.WaitForErrorLines(1));
        ASSERT_EQ(said.size(), 1u) << tool.err;
        EXPECT_EQ(said[0].rfind("tolvexusb-decode: port 2 (", 0), 0u) << said[0];
        EXPECT_NE(said[0].find(c.mentions), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("trying again every second"), std::string::npos) << said[0];

        if (holder) {
            EXPECT_EQ(holder->Finish(SIGTERM), 0) << holder->err;
        } else {
            fs::create_symlink(line.SlavePath(), appears);
        }
        ASSERT_TRUE(tool.WaitUntilHolding(line.SlavePath())) << tool.err;
        ASSERT_TRUE(line.Write(chunks[0]));
        ASSERT_EQ(Lines(tool.WaitForLines(1)).size(), 1u) << tool.err;
        EXPECT_EQ(tool.Finish(SIGTERM), 0) << tool.err;
        EXPECT_EQ(tool.out, FirstLines("sample_stream.records.txt", 1));
        const std::vector<std::string> notes = Lines(tool.err);
        ASSERT_EQ(notes.size(), 2u) << tool.err;
        EXPECT_NE(notes[1].find("device ready"), std::string::npos) << tool.err;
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

    LiveScratch scratch;
    auto first = std::make_unique<LivePseudoTerminal>();
    scratch.Link(6, first->SlavePath());
    ToolProcess tool(scratch, {"--port", "6"});
    ASSERT_TRUE(tool.WaitUntilHolding(first->SlavePath())) << tool.err;
    ASSERT_TRUE(first->Write(chunks[0]));
    ASSERT_EQ(Lines(tool.WaitForLines(1)).size(), 1u) << tool.err;
    ASSERT_TRUE(first->Write(half));
    ASSERT_TRUE(WaitFor([&] { return first->AllTaken(); }));
    first->CloseMaster();
    ASSERT_EQ(Lines(tool.WaitForErrorLines(1)).size(), 1u) << tool.err;

    LivePseudoTerminal second;
    fs::remove(scratch.ConfigHome() / "Halvorn" / "com6");
    scratch.Link(6, second.SlavePath());
    ASSERT_TRUE(tool.WaitUntilHolding(second.SlavePath())) << tool.err;
    ASSERT_TRUE(second.Write(tail));
    ASSERT_TRUE(WaitFor([&] { return second.AllTaken(); }));
    ASSERT_TRUE(second.Write(chunks[2]));
    tool.WaitForLines(2);
    EXPECT_EQ(tool.Finish(SIGTERM), 0) << tool.err;

    const std::vector<std::string> expected = Lines(FirstLines("sample_stream.records.txt", 3));
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(Lines(tool.out), (std::vector<std::string>{expected[0], expected[2]}))
        << "a line was made of bytes from before and after the loss";
}

TEST(DecodeListPorts, NamesEachDeviceWithThePortNumbersThatOpenIt) {
    LiveScratch scratch;
    LivePseudoTerminal line;
    scratch.Link(3, line.SlavePath());
    scratch.Link(8, line.SlavePath());
    ToolProcess tool(scratch, {"--list-ports"});
    EXPECT_EQ(tool.Finish(0), 0) << tool.err;
    const std::vector<std::string> lines = Lines(tool.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), line.SlavePath() + "  ports 3, 8"), lines.end())
        << tool.out;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind("/dev/", 0), 0u) << "each line starts with the device: " << l;
    }
}

std::vector<std::string> DecodeFileLines(const LiveScratch& scratch, std::vector<std::string> args,
                                         std::size_t count) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--port") {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    args.push_back((kFixtures / "sample_stream.bin").string());
    ToolProcess tool(scratch, args);
    EXPECT_EQ(tool.Finish(0), 0) << tool.err;
    std::vector<std::string> lines = Lines(tool.out);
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
        const char* err;
    } cases[] = {
        {"full", "/dev/full",
         "tolvexusb-decode: cannot write to standard output: No space left on device\n"},
        {"closed", kClosed,
         "tolvexusb-decode: cannot write to standard output: Bad file descriptor\n"},
        {"reader gone", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveScratch scratch;
        LivePseudoTerminal line;
        scratch.Link(6, line.SlavePath());
        ToolProcess tool(scratch, {"--port", "6"}, c.standardOutput);
        // Without a standard output the tool ends before it opens the port.
        if (c.standardOutput != kClosed) {
            ASSERT_TRUE(tool.WaitUntilHolding(line.SlavePath())) << tool.err;
        }
        if (c.standardOutput == nullptr) {
            tool.CloseOutput();
        }
        ASSERT_TRUE(line.Write(chunks[0]));
        EXPECT_EQ(tool.ExitStatusWhenEnded(), 1) << "-1: ended by a signal, -2: still running";
        EXPECT_EQ(tool.err, c.err);
    }
}

}  // namespace
