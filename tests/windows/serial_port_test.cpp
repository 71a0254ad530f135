// SPDX-License-Identifier: MIT
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "port/meter_port.h"
#include "tests/windows/unix_program.h"
#include "tests/windows/windows_test_profile.h"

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
    // are read, and ends, taking its link with it, once they are all taken.
    void StartMeter(std::span<const std::uint8_t> bytes) {
        const std::filesystem::path replay = profile.WorkFile(L"replay.bin");
        PutFile(replay, std::string(bytes.begin(), bytes.end()));
        StartUnix(SimulatorPath(),
                  {"--replay", UnixPathOf(replay), "--fast", "--link", WinePortLink(kMeterPort)});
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
