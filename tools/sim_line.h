// SPDX-License-Identifier: MIT
#pragma once
// The simulator's end of the line: a pseudo-terminal in raw mode, and links that lead to it.

#include <chrono>
#include <csignal>
#include <string>

class CSimLine {
  public:
    CSimLine() = default;
    ~CSimLine();
    CSimLine(const CSimLine&) = delete;
    CSimLine& operator=(const CSimLine&) = delete;

    bool Open(std::string& error);
    const std::string& DevicePath() const { return devicePath_; }
    int MeterFd() const { return master_; }

    // Bytes sent that no reader has taken yet.
    int Unread() const;
    // Waits until a reader has taken everything sent, giving up after `patience` without progress.
    // Closing the meter's end hangs the line up, which would throw the rest away.
    void WaitUntilTaken(std::chrono::milliseconds patience,
                        const volatile std::sig_atomic_t& interrupted);

  private:
    int master_ = -1;
    // Held open so the line stays up between readers and its unread bytes can be counted.
    int slave_ = -1;
    std::string devicePath_;
};

// A symlink made at start and removed at exit, unless it has been pointed elsewhere meanwhile.
class CSimLink {
  public:
    CSimLink() = default;
    ~CSimLink();
    CSimLink(const CSimLink&) = delete;
    CSimLink& operator=(const CSimLink&) = delete;

    // Refuses to replace anything at `path` except a link left by an ended simulator.
    bool Create(const std::string& path, const std::string& target, std::string& error);

  private:
    std::string path_;
    std::string target_;
};

// Makes the folders of `path` that are missing.
bool MakeParentFolders(const std::string& path, std::string& error);
