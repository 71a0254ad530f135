// SPDX-License-Identifier: MIT
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "port/meter_port.h"
#include "tests/windows/unix_program.h"
#include "tests/windows/windows_test_profile.h"
#include "winapi/wide_text.h"

namespace {

// Wine makes com1 lead to the machine's first serial device; the tests keep to the higher ports.
constexpr int kMeterPort = 5;
constexpr int kUnlinkedPort = 6;
constexpr int kFilePort = 7;

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(SimulatorPath().empty()) << "TOLVEX_SIM names no simulator";
        ASSERT_FALSE(UnixPathOf(profile.WorkDir()).empty()) << "not running under Wine";
    }

    // Whether Wine's com<n> is linked: seen in the folder's list, since Windows takes any path that
    // ends in com<n> for the device itself.
    static bool PortLinked(int portNumber) {
        const std::filesystem::path link =
            L"Z:" + std::filesystem::path(WinePortLink(portNumber)).wstring();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(link.parent_path(), error)) {
            if (entry.path().filename() == link.filename()) {
                return true;
            }
        }
        return false;
    }

    // The simulator sends the bytes of `replay` through Wine's com<kMeterPort>, as fast as they
    // are read or at the meter's pace, and ends, taking its link with it, once they are all taken.
    enum class Pace { kFast, kMeter };
    void StartMeter(std::span<const std::uint8_t> bytes, Pace pace = Pace::kFast) {
        // The meter of the case before may still be taking its link away.
        ASSERT_TRUE(MeterGone()) << "an earlier meter still has com" << kMeterPort;
        const std::filesystem::path replay = profile.WorkFile(L"replay.bin");
        PutFile(replay, std::string(bytes.begin(), bytes.end()));
        std::vector<std::string> arguments = {"--replay", UnixPathOf(replay), "--link",
                                              WinePortLink(kMeterPort)};
        if (pace == Pace::kFast) {
            arguments.push_back("--fast");
        }
        StartUnix(SimulatorPath(), arguments);
        ASSERT_TRUE(WaitFor([] { return PortLinked(kMeterPort); }));
    }
    static bool MeterGone() {
        return WaitFor([] { return !PortLinked(kMeterPort); });
    }

    // Reads until `count` bytes have come or 10 s have passed.
    static std::vector<std::uint8_t> ReadAtLeast(CMeterPort& port, std::size_t count,
                                                 int* largest = nullptr) {
        std::vector<std::uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            const int n = port.ReadBytes();
            if (largest != nullptr) {
                *largest = std::max(*largest, n);
            }
            got.insert(got.end(), port.Received().begin(), port.Received().end());
        }
        return got;
    }

    // Polls as the poll cycle does until the port's state is `state`, for up to 10 s; the bytes
    // of a connection just made are left unread.
    static bool ReachesState(CMeterPort& port, PortState state) {
        return WaitFor([&] {
            port.RetryPort();
            if (port.GetState() == state) {
                return true;
            }
            port.ReadBytes();
            return port.GetState() == state;
        });
    }

    WindowsTestProfile profile;
};

TEST_F(SerialPortTest, ComNIsReadWholeAndInOrderAtMost950BytesARead) {
    const std::vector<std::uint8_t> sent = Pattern(5000);
    StartMeter(sent);
    CMeterPort port;
    port.OpenPort(kMeterPort);
    ASSERT_EQ(port.GetState(), PortState::kReady) << port.NotReadyReason();
    int largest = 0;
    EXPECT_EQ(ReadAtLeast(port, sent.size(), &largest), sent);
    EXPECT_LE(largest, kMaxReadSize);
    EXPECT_GT(largest, 1) << "reads should take what has arrived, not a byte at a time";
}

TEST_F(SerialPortTest, AMeterThatGoesAwayIsLostAndPickedUpWhenItComesBack) {
    const std::vector<std::uint8_t> first = Pattern(400);
    CMeterPort port;
    port.SetRetryInterval(std::chrono::milliseconds(50));
    StartMeter(first);
    port.OpenPort(kMeterPort);
    ASSERT_EQ(port.GetState(), PortState::kReady) << port.NotReadyReason();
    ASSERT_EQ(ReadAtLeast(port, first.size()), first);
    ASSERT_TRUE(MeterGone());
    const std::uint64_t firstConnection = port.Connection();
    ASSERT_TRUE(ReachesState(port, PortState::kNotOpen));
    EXPECT_TRUE(port.IsRetrying());
    EXPECT_NE(port.NotReadyReason(), "");

    const std::vector<std::uint8_t> second = {0x8A, 0x41, 0x00, 0xFF};
    StartMeter(second);
    ASSERT_TRUE(ReachesState(port, PortState::kReady)) << port.NotReadyReason();
    EXPECT_GT(port.Connection(), firstConnection);
    EXPECT_EQ(ReadAtLeast(port, second.size()), second);
}

// The Windows decoder logging `portNumber` live, its standard error in `errors`; ended with the
// object.
class CDecoderOnPort {
  public:
    CDecoderOnPort(int portNumber, const std::filesystem::path& errors) {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        errors_ = ::CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        nowhere_ = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherited, OPEN_EXISTING,
                                 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nowhere_;
        startup.hStdOutput = nowhere_;
        startup.hStdError = errors_;
        std::wstring line = L"\"" + WideFromUtf8(TOLVEX_WINDOWS_DECODER) + L"\" --port " +
                            std::to_wstring(portNumber);
        PROCESS_INFORMATION info{};
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &info) != 0) {
            ::CloseHandle(info.hThread);
            process_ = info.hProcess;
        }
    }
    ~CDecoderOnPort() {
        End();
        for (const HANDLE handle : {errors_, nowhere_}) {
            if (handle != INVALID_HANDLE_VALUE) {
                ::CloseHandle(handle);
            }
        }
    }
    CDecoderOnPort(const CDecoderOnPort&) = delete;
    CDecoderOnPort& operator=(const CDecoderOnPort&) = delete;

    bool Started() const { return process_ != nullptr; }
    // Ends the program as the system ends one that crashed: nothing of its own runs.
    void End() {
        if (process_ != nullptr) {
            ::TerminateProcess(process_, 1);
            ::WaitForSingleObject(process_, 10000);
            ::CloseHandle(process_);
            process_ = nullptr;
        }
    }

  private:
    HANDLE process_ = nullptr;
    HANDLE errors_ = INVALID_HANDLE_VALUE;
    HANDLE nowhere_ = INVALID_HANDLE_VALUE;
};

// Wine lets two programs open one COM port, and each then gets part of the stream: a second
// program on the port is told it is busy, as on Linux, until the first lets go of it.
TEST_F(SerialPortTest, ASecondProgramOnThePortIsToldItIsBusyUntilTheFirstLetsGo) {
    // At the meter's pace, about 2 kB a second: the line stays for every step below.
    StartMeter(Pattern(36000), Pace::kMeter);
    CMeterPort port;
    port.SetRetryInterval(std::chrono::milliseconds(50));
    port.OpenPort(kMeterPort);
    ASSERT_EQ(port.GetState(), PortState::kReady) << port.NotReadyReason();

    const std::filesystem::path errors = profile.WorkFile(L"decoder.err");
    const auto decoderSaid = [&errors](const std::string& words) {
        return WaitFor([&] { return FileBytes(errors).find(words) != std::string::npos; });
    };
    CDecoderOnPort decoder(kMeterPort, errors);
    ASSERT_TRUE(decoder.Started());
    EXPECT_TRUE(decoderSaid("COM5 is busy: another program has it open")) << FileBytes(errors);

    // Let go: the decoder, trying every second, gets the port; now this one is the second.
    port.OpenPort(0);
    EXPECT_TRUE(decoderSaid("device ready")) << FileBytes(errors);
    port.OpenPort(kMeterPort);
    EXPECT_EQ(port.GetState(), PortState::kNotOpen);
    EXPECT_EQ(port.Fault().kind, PortFaultKind::kBusy);
    EXPECT_EQ(port.NotReadyReason(),
              "COM5 is busy: another program has it open; trying again every second.");

    // A program that ends without closing leaves the port free.
    decoder.End();
    ASSERT_TRUE(ReachesState(port, PortState::kReady)) << port.NotReadyReason();
    // The rest of the stream, so that the simulator ends before the next test links its own.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PortLinked(kMeterPort) && std::chrono::steady_clock::now() < end) {
        port.ReadBytes();
    }
    EXPECT_TRUE(MeterGone());
}

struct UnreadyCase {
    const char* name;
    int portNumber;
    PortFaultKind kind;
    const char* reason;
};

void PrintTo(const UnreadyCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreadyPortTest : public SerialPortTest, public ::testing::WithParamInterface<UnreadyCase> {};

TEST_P(UnreadyPortTest, StaysNotOpenWithItsReason) {
    // A port that leads to a plain file: it opens, but is no serial line.
    const std::filesystem::path file = profile.WorkFile(L"not-a-line.txt");
    PutFile(file, "text\n");
    StartUnix("/bin/ln", {"-sfn", UnixPathOf(file), WinePortLink(kFilePort)});
    ASSERT_TRUE(WaitFor([] { return PortLinked(kFilePort); }));
    StartUnix("/bin/rm", {"-f", WinePortLink(kUnlinkedPort)});
    ASSERT_TRUE(WaitFor([] { return !PortLinked(kUnlinkedPort); }));

    CMeterPort port;
    port.OpenPort(GetParam().portNumber);
    EXPECT_EQ(port.GetState(), PortState::kNotOpen);
    EXPECT_EQ(port.Fault().kind, GetParam().kind);
    EXPECT_EQ(port.NotReadyReason(), GetParam().reason);
    StartUnix("/bin/rm", {"-f", WinePortLink(kFilePort)});
}

INSTANTIATE_TEST_SUITE_P(
    Ports, UnreadyPortTest,
    ::testing::Values(UnreadyCase{"no_device", kUnlinkedPort, PortFaultKind::kNoDevice,
                                  "No device at COM6; trying again every second."},
                      UnreadyCase{"a_file", kFilePort, PortFaultKind::kNotSerialLine,
                                  "COM7 is not a serial line; trying again every second."},
                      UnreadyCase{"port_0", 0, PortFaultKind::kNoPortNumber,
                                  "Port number 0 is not one of 1 to 9, so no device is opened."},
                      UnreadyCase{"port_10", 10, PortFaultKind::kNoPortNumber,
                                  "Port number 10 is not one of 1 to 9, so no device is opened."}),
    [](const ::testing::TestParamInfo<UnreadyCase>& info) { return std::string(info.param.name); });

}  // namespace
