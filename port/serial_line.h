// SPDX-License-Identifier: MIT
#pragma once
// One serial device, opened for exclusive use and read without blocking, on plain POSIX calls.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

// What a read brought: bytes (count > 0), nothing yet (0), or the line has ended (kLineEnded).
constexpr int kLineEnded = -1;

class CSerialLine {
  public:
    CSerialLine() = default;
    ~CSerialLine();
    CSerialLine(const CSerialLine&) = delete;
    CSerialLine& operator=(const CSerialLine&) = delete;

    // Opens `device` read-write without becoming its controlling terminal, checks that it is a
    // terminal and takes the device's lock. False when any step fails; Error() tells why.
    bool Open(const std::string& device);
    // Raw 19200 baud, 8 data bits, no parity, 1 stop bit, receiver on, modem lines ignored, no
    // flow control; DTR and RTS down where the device has them.
    bool ApplyLineSettings();
    // Reads return at once with what has arrived.
    bool ApplyReadMode();

    // Waits up to `firstByteWait` when nothing has arrived, then reads at most `into.size()`
    // bytes.
    int Read(std::span<std::uint8_t> into, std::chrono::milliseconds firstByteWait);
    // True when the device has hung up or gone, without waiting.
    bool HungUp() const;
    // Throws away what is pending in both directions and lets go of the device.
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    // The errno of the step that failed last.
    int Error() const { return error_; }

  private:
    bool Fail();

    int fd_ = -1;
    bool exclusive_ = false;
    int error_ = 0;
};
