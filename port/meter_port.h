// SPDX-License-Identifier: MIT
#pragma once
// The program's only link to the meter: a serial line opened exclusively and read without blocking.

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QSerialPort;

// 0 not open, 1 open but line settings or read mode refused, 2 ready (only 2 is read from).
using PortState = int;
constexpr PortState kPortNotOpen = 0;
constexpr PortState kPortNotConfigured = 1;
constexpr PortState kPortReady = 2;

constexpr int kReceiveBufferSize = 1000;
constexpr int kMaxReadSize = 950;

// Where the port tells the user about refused settings; the app shows modal boxes, tests record.
class IPortWarnings {
  public:
    virtual ~IPortWarnings() = default;
    // Caption "Warning!", one OK button.
    virtual void ShowWarning(const QString& text) = 0;
};

// The two configuration steps of an open. The defaults set up a real line; tests replace them to
// see how refused settings are handled, which no pseudo-terminal can be made to do.
struct PortSetupSteps {
    // 19200 baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS not asserted.
    std::function<bool(QSerialPort&)> applyLineSettings;
    // Reads return what has arrived without waiting; the wait for a first byte is ReadBytes' own.
    std::function<bool(QSerialPort&)> applyReadMode;

    static PortSetupSteps Defaults();
};

class CMeterPort {
  public:
    explicit CMeterPort(IPortWarnings* warnings = nullptr);
    CMeterPort(IPortWarnings* warnings, PortSetupSteps steps);
    ~CMeterPort();
    CMeterPort(const CMeterPort&) = delete;
    CMeterPort& operator=(const CMeterPort&) = delete;

    void OpenPort(int portNumber);
    PortState GetState() const;
    int ReadBytes();
    std::uint8_t ByteAt(int position) const;

    // Called from the poll cycle: after the device vanished, retries the same port at most once a
    // second, silently. Does nothing otherwise.
    void RetryLostPort();
    // True from the moment the device vanished until it is back or another port is opened.
    bool IsLost() const { return lostPortNumber_ != 0; }
    // One second unless a test shortens it.
    void SetRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }

    // The device that port `n` (1..9) maps to: the per-user link com<n> in the configuration folder
    // when it exists, otherwise /dev/ttyUSB<n-1>. Empty for numbers outside 1..9.
    static QString DevicePathFor(int portNumber);
    // $XDG_CONFIG_HOME/Halvorn (default ~/.config/Halvorn).
    static QString ConfigDirectory();

    // Why the port is not ready, in words a user can act on; empty when it is ready. Looks at the
    // device afresh, so call it when the state has changed rather than on every poll.
    QString NotReadyReason() const;

  private:
    enum class Attempt { kWithWarnings, kSilent };

    // Opens and configures `portNumber`; returns the resulting state. Leaves nothing open on state
    // 0.
    PortState Attach(int portNumber, Attempt attempt);
    bool OpenDevice(const QString& path);
    void CloseDevice();
    bool DeviceVanished() const;
    void NoticeVanished();
    void StopQtReader();
    void LoseDevice();
    void Warn(const char* text);

    IPortWarnings* warnings_;
    PortSetupSteps steps_;
    std::unique_ptr<QSerialPort> serial_;
    bool isOpen_ = false;
    int openPortNumber_ = 0;
    int requestedPortNumber_ = 0;
    bool attaching_ = false;
    PortState state_ = kPortNotOpen;
    std::array<std::uint8_t, kReceiveBufferSize> buffer_{};

    int lostPortNumber_ = 0;
    std::chrono::steady_clock::time_point lastAttempt_{};
    std::chrono::milliseconds retryInterval_{1000};
};
