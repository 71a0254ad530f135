// SPDX-License-Identifier: MIT
#include <windows.h>

#include "port/serial_line.h"
#include "winapi/wide_text.h"

struct CSerialLine::Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE portClaim = nullptr;  // the named mutex that marks the port as this program's
};

namespace {

// The driver's queues: room for a whole poll's worth of bytes coming in, little going out.
constexpr DWORD kInputQueueBytes = 1000;
constexpr DWORD kOutputQueueBytes = 100;

struct ErrorKind {
    DWORD error;
    PortFaultKind kind;
};
// Another program holding a COM port makes the open fail with ERROR_ACCESS_DENIED: a COM port is
// never shared, so that is what busy looks like here. A handle that is no COM port refuses the
// communication calls.
constexpr ErrorKind kOpenErrors[] = {
    {ERROR_FILE_NOT_FOUND, PortFaultKind::kNoDevice},
    {ERROR_PATH_NOT_FOUND, PortFaultKind::kNoDevice},
    {ERROR_DEV_NOT_EXIST, PortFaultKind::kNoDevice},
    {ERROR_NOT_READY, PortFaultKind::kNoDevice},
    {ERROR_DEVICE_NOT_CONNECTED, PortFaultKind::kNoDevice},
    {ERROR_DEVICE_REMOVED, PortFaultKind::kNoDevice},
    {ERROR_GEN_FAILURE, PortFaultKind::kNoDevice},
    {ERROR_ACCESS_DENIED, PortFaultKind::kBusy},
    {ERROR_SHARING_VIOLATION, PortFaultKind::kBusy},
    {ERROR_BUSY, PortFaultKind::kBusy},
    {ERROR_PRIVILEGE_NOT_HELD, PortFaultKind::kPermission},
    {ERROR_INVALID_FUNCTION, PortFaultKind::kNotSerialLine},
    {ERROR_NOT_SUPPORTED, PortFaultKind::kNotSerialLine},
    {ERROR_INVALID_HANDLE, PortFaultKind::kNotSerialLine},
    {ERROR_INVALID_PARAMETER, PortFaultKind::kNotSerialLine},
};

// Wine lets a second program open a COM port that one has open already, and the two then split
// the stream between them. A mutex named after the port, held while it is open, tells every
// TolvexUSB program of this session that it is taken, whatever the driver allows; it goes with
// the last handle to it, so a program that died leaves nothing behind.
HANDLE ClaimPort(const std::string& device, int& error) {
    // COM names are told apart without regard to case; the namespace's own name is not (Wine).
    std::wstring port = WideFromUtf8(device);
    ::CharUpperW(port.data());
    const std::wstring name = L"Local\\TolvexUSB-port-" + port;
    const HANDLE claim = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (claim == nullptr) {
        error = static_cast<int>(::GetLastError());
        return nullptr;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(claim);
        error = ERROR_BUSY;
        return nullptr;
    }
    return claim;
}

// Notes the system's error code as the reason of the step that failed.
bool Fail(int& error) {
    error = static_cast<int>(::GetLastError());
    return false;
}

}  // namespace

PortFaultKind FaultOfOpenError(int error) {
    for (const ErrorKind& e : kOpenErrors) {
        if (static_cast<int>(e.error) == error) {
            return e.kind;
        }
    }
    return PortFaultKind::kOpenFailed;
}

CSerialLine::CSerialLine() : device_(std::make_unique<Device>()) {}

CSerialLine::~CSerialLine() {
    Close();
}

bool CSerialLine::IsOpen() const {
    return device_->handle != INVALID_HANDLE_VALUE;
}

bool CSerialLine::Open(const std::string& device) {
    Close();
    // The device namespace: COM1 is a device there whatever files the working folder holds.
    // The claim comes first: a port another TolvexUSB holds is not even opened.
    const HANDLE claim = ClaimPort(device, error_);
    if (claim == nullptr) {
        return false;
    }
    const std::wstring name = L"\\\\.\\" + WideFromUtf8(device);
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    // Only a communications device has a line state to ask for.
    DCB current{};
    current.DCBlength = sizeof current;
    if (handle == INVALID_HANDLE_VALUE || ::GetCommState(handle, &current) == 0) {
        Fail(error_);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
        ::CloseHandle(claim);
        return false;
    }
    device_->handle = handle;
    device_->portClaim = claim;
    error_ = 0;
    return true;
}

bool CSerialLine::ApplyLineSettings() {
    // All zero but these: no parity check, no flow control either way, DTR and RTS not asserted,
    // no character replaced, no abort on error.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = CBR_19200;
    dcb.fBinary = TRUE;  // the only mode Windows has; a driver may refuse a DCB without it
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.ErrorChar = static_cast<char>(0xFF);
    if (::SetCommState(device_->handle, &dcb) == 0) {
        return Fail(error_);
    }
    return true;
}

bool CSerialLine::ApplyReadMode() {
    // A read returns at once with what has arrived, or waits up to 10 ms for the first byte.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = 10;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    if (::SetCommTimeouts(device_->handle, &timeouts) == 0) {
        return Fail(error_);
    }
    return true;
}

void CSerialLine::RequestQueues() {
    // A request the driver may round or ignore; nothing depends on it.
    ::SetupComm(device_->handle, kInputQueueBytes, kOutputQueueBytes);
}

int CSerialLine::Read(std::span<std::uint8_t> into, std::chrono::milliseconds) {
    // The wait for the first byte is the read timeout set by ApplyReadMode.
    if (!IsOpen()) {
        return 0;
    }
    DWORD count = 0;
    const DWORD size = into.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(into.size());
    if (::ReadFile(device_->handle, into.data(), size, &count, nullptr) == 0) {
        error_ = static_cast<int>(::GetLastError());
        // A purge cancels a read in progress; the line itself is fine.
        return error_ == ERROR_OPERATION_ABORTED ? 0 : kLineEnded;
    }
    if (count > 0) {
        return static_cast<int>(count);
    }
    // Nothing read is also all that some drivers report for a line that has gone; its state
    // cannot be had then.
    if (HungUp()) {
        error_ = static_cast<int>(::GetLastError());
        return kLineEnded;
    }
    return 0;
}

bool CSerialLine::HungUp() const {
    if (!IsOpen()) {
        return false;
    }
    DWORD errors = 0;
    COMSTAT status{};
    return ::ClearCommError(device_->handle, &errors, &status) == 0;
}

void CSerialLine::Close() {
    if (!IsOpen()) {
        return;
    }
    ::PurgeComm(device_->handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    ::CloseHandle(device_->handle);
    device_->handle = INVALID_HANDLE_VALUE;
    ::CloseHandle(device_->portClaim);
    device_->portClaim = nullptr;
}
