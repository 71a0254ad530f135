// SPDX-License-Identifier: MIT
#pragma once
// What the meter session reads its bytes through: the serial port in the program, a stream held
// in memory in the tests of the session and of the main window. One thread; a read waits no
// longer than the port's first-byte wait.

#include <cstdint>
#include <span>
#include <string>

#include "port/port_fault.h"
#include "port/port_state.h"
#include "port/port_warnings.h"

class IByteSource {
  public:
    virtual ~IByteSource() = default;

    // Where refused settings are told from now on; nullptr tells no one.
    virtual void SetWarnings(IPortWarnings* warnings) = 0;
    virtual IPortWarnings* Warnings() const = 0;

    virtual void OpenPort(int portNumber) = 0;
    // Called at every poll tick: a port that is not ready may be tried again.
    virtual void RetryPort() = 0;
    virtual PortState GetState() const = 0;
    // Reads what has arrived, up to kMaxReadSize bytes; returns the count.
    virtual int ReadBytes() = 0;
    // The bytes of the last ReadBytes, in order.
    virtual std::span<const std::uint8_t> Received() const = 0;
    // Changes each time the source becomes ready: bytes from two connections never meet.
    virtual std::uint64_t Connection() const = 0;
    // Why the source is not ready; kNone when it is.
    virtual const PortFault& Fault() const = 0;
    // The same as one sentence for the user; empty when ready.
    virtual std::string NotReadyReason() const = 0;
};

inline constexpr int kMaxReadSize = 950;
