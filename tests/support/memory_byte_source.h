// SPDX-License-Identifier: MIT
#pragma once
// A meter line held in memory, for the tests of the session and the main window on both systems:
// what a test writes is read back in the port's pieces (at most kMaxReadSize bytes a read), a
// port number opens when a device is plugged in at it, and a device pulled out is found gone by
// the next read, as the serial port does.

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "port/byte_source.h"

class CMemoryByteSource final : public IByteSource {
  public:
    // A device at `portNumber`: opening it succeeds, and a source that waits for it finds it at
    // its next retry.
    void Plug(int portNumber);
    // The device goes away; the next read finds the line gone.
    void Unplug();
    // The device at the plugged number refuses the read mode: the open warns, as a real one would.
    void RefuseReadMode(bool refuse) { refuseReadMode_ = refuse; }
    // The meter sends `bytes`.
    void Write(std::span<const std::uint8_t> bytes);
    std::size_t Pending() const { return pending_.size(); }

    void SetWarnings(IPortWarnings* warnings) override { warnings_ = warnings; }
    IPortWarnings* Warnings() const override { return warnings_; }
    void OpenPort(int portNumber) override;
    void RetryPort() override;
    PortState GetState() const override { return state_; }
    int ReadBytes() override;
    std::span<const std::uint8_t> Received() const override { return received_; }
    std::uint64_t Connection() const override { return connection_; }
    const PortFault& Fault() const override { return fault_; }
    std::string NotReadyReason() const override;

  private:
    // The plugged device, opened as OpenPort or a retry would.
    PortState Attach();

    IPortWarnings* warnings_ = nullptr;
    int plugged_ = 0;  // 0: no device anywhere
    bool lineGone_ = false;
    bool refuseReadMode_ = false;
    int portNumber_ = 0;
    PortState state_ = PortState::kNotOpen;
    PortFault fault_;
    std::uint64_t connection_ = 0;
    std::deque<std::uint8_t> pending_;
    std::vector<std::uint8_t> received_;
};
