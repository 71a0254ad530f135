// SPDX-License-Identifier: MIT
#pragma once
// The program's only link to the meter: a serial line opened exclusively and read without blocking.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "port/byte_source.h"
#include "port/device_route.h"
#include "port/port_fault.h"
#include "port/port_state.h"
#include "port/serial_line.h"

// The two configuration steps of an open. The defaults set up a real line; tests replace them to
// see how refused settings are handled, which no pseudo-terminal can be made to do.
struct PortSetupSteps {
    std::function<bool(CSerialLine&)> applyLineSettings;
    std::function<bool(CSerialLine&)> applyReadMode;

    static PortSetupSteps Defaults();
};

class CMeterPort final : public IByteSource {
  public:
    explicit CMeterPort(IPortWarnings* warnings = nullptr);
    CMeterPort(IPortWarnings* warnings, PortSetupSteps steps);
    CMeterPort(const CMeterPort&) = delete;
    CMeterPort& operator=(const CMeterPort&) = delete;

    // Where refused settings are told from now on; nullptr tells no one.
    void SetWarnings(IPortWarnings* warnings) override { warnings_ = warnings; }
    IPortWarnings* Warnings() const override { return warnings_; }

    void OpenPort(int portNumber) override;
    PortState GetState() const override;
    // Reads what has arrived, up to kMaxReadSize bytes; returns the count.
    int ReadBytes() override;
    // The bytes of the last ReadBytes, in order.
    std::span<const std::uint8_t> Received() const override;

    // Called from the poll cycle at every tick. At most once a second it tries again, silently, a
    // port that is not ready for a reason that may pass (no device yet, busy, not allowed, gone),
    // and lets go of a held line that has hung up. Does nothing for a ready port.
    void RetryPort() override;
    bool IsRetrying() const { return fault_.retrying; }
    // One second unless a test shortens it.
    void SetRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }

    // Changes each time the port becomes ready: bytes read under another number came from another
    // connection.
    std::uint64_t Connection() const override { return connection_; }

    // Why the port is not ready, as the last attempt found it; kNone when it is ready.
    const PortFault& Fault() const override { return fault_; }
    // The same as one sentence for the user; empty when the port is ready.
    std::string NotReadyReason() const override;

    // The device that port `n` (1..9) maps to: the per-user link com<n> in the configuration folder
    // when it exists, otherwise /dev/ttyUSB<n-1>. Empty for numbers outside 1..9.
    static std::string DevicePathFor(int portNumber);

  private:
    enum class Attempt { kWithWarnings, kSilent };

    // Opens and configures the requested port; returns the resulting state and leaves the fault
    // set. Leaves nothing open on state 0.
    PortState Attach(Attempt attempt);
    void BecomeReady();
    void LoseDevice();
    // A pseudo-terminal that is gone is reopened only through a link made since.
    void ForgetIfPseudoTerminal(const DeviceRoute& route);
    void Warn(const char* text);

    IPortWarnings* warnings_;
    PortSetupSteps steps_;
    CSerialLine line_;
    PortState state_ = PortState::kNotOpen;
    int portNumber_ = 0;
    std::array<std::uint8_t, kMaxReadSize> buffer_{};
    int received_ = 0;
    std::uint64_t connection_ = 0;

    PortFault fault_;
    DeviceRoute heldRoute_;  // how the open line was reached
    std::optional<DeviceRoute> closedPseudoTerminal_;
    std::chrono::steady_clock::time_point lastAttempt_{};
    std::chrono::milliseconds retryInterval_{1000};
};
