#pragma once
// The program's only link to the meter: a serial line opened exclusively and read without blocking.

#include <QString>
#include <array>
#include <cstdint>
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

class CMeterPort {
public:
    explicit CMeterPort(IPortWarnings* warnings = nullptr);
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

    // The device that port `n` (1..9) maps to: the per-user link com<n> in the configuration folder
    // when it exists, otherwise /dev/ttyUSB<n-1>. Empty for numbers outside 1..9.
    static QString DevicePathFor(int portNumber);
    // $XDG_CONFIG_HOME/Halvorn (default ~/.config/Halvorn).
    static QString ConfigDirectory();

private:
    // implementation-defined members
};
