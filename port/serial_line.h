// SPDX-License-Identifier: MIT
#pragma once
// One serial device, opened for exclusive use and read without blocking. One face for every
// system; each system's calls are in a backend of its own (serial_line_<system>.cpp).

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "port/port_fault.h"

// What a read brought: bytes (count > 0), nothing yet (0), or the line has ended (kLineEnded).
constexpr int kLineEnded = -1;

class CSerialLine {
  public:
    CSerialLine();
    ~CSerialLine();
    CSerialLine(const CSerialLine&) = delete;
    CSerialLine& operator=(const CSerialLine&) = delete;

    // Opens `device` read-write for this program alone, without becoming its controlling
    // terminal, and checks that it is a terminal. False when any step fails; Error() tells why.
    bool Open(const std::string& device);
    // Raw 19200 baud, 8 data bits, no parity, 1 stop bit, receiver on, modem lines ignored, no
    // flow control; DTR and RTS down where the device has them.
    bool ApplyLineSettings();
    // Reads return at once with what has arrived.
    bool ApplyReadMode();
    // Asks the driver for receive and send queues of 1000 and 100 bytes where it takes such a
    // request; whether it does changes nothing.
    void RequestQueues();

    // Waits up to `firstByteWait` when nothing has arrived, then reads at most `into.size()`
    // bytes. On Windows the wait is the read timeout that ApplyReadMode set: 10 ms.
    int Read(std::span<std::uint8_t> into, std::chrono::milliseconds firstByteWait);
    // True when the device has hung up or gone, without waiting.
    bool HungUp() const;
    // Throws away what is pending in both directions and lets go of the device.
    void Close();

    bool IsOpen() const;
    // The system's error code of the step that failed last.
    int Error() const { return error_; }

  private:
    struct Device;  // the system's handle, and what the backend keeps beside it
    std::unique_ptr<Device> device_;
    int error_ = 0;
};

// How an open that failed with the system's error code `error` is told to the user.
PortFaultKind FaultOfOpenError(int error);
