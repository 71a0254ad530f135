// SPDX-License-Identifier: MIT
#pragma once
// A real pseudo-terminal standing in for the meter's serial line: the test writes the meter's
// bytes into the master, the program opens the slave (usually through a per-user port link).

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

class Pty {
  public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }
    int SlaveFd() const { return slave_; }

    // Writes all of `bytes` as the meter would send them; throws std::runtime_error on failure.
    void Write(std::span<const std::uint8_t> bytes) const;
    void Write(std::initializer_list<std::uint8_t> bytes) const;
    void Write(std::string_view bytes) const;
    // The meter side goes away, as when the USB adapter is pulled.
    void CloseMaster();
    // True once the program has read everything written so far. Polling the line first moves
    // bytes still on their way from the meter's end into the line's queue, so none is missed.
    bool AllTaken() const;

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
