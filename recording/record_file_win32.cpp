// SPDX-License-Identifier: MIT
#include <windows.h>

#include <filesystem>

#include "recording/record_backup.h"
#include "recording/record_failure.h"
#include "recording/record_file.h"
#include "recording/record_name.h"
#include "recording/system_reason_win32.h"
#include "winapi/wide_text.h"

namespace {

// Why the file cannot be opened for writing (another program holds it, it is read-only), or
// ERROR_SUCCESS when it can or is not there yet.
DWORD OpenForWritingError(const std::wstring& name) {
    const HANDLE probe = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    }
    ::CloseHandle(probe);
    return ERROR_SUCCESS;
}

std::string CreateFailure(const std::string& path, DWORD error) {
    return error == ERROR_SHARING_VIOLATION ? HeldByAnotherWriter(path)
                                            : CouldNotCreate(path, SystemReason(error));
}

}  // namespace

CRecordFile::CRecordFile() : handle_(INVALID_HANDLE_VALUE) {}

CRecordFile::~CRecordFile() {
    Close();
}

bool CRecordFile::Create(const std::string& path) {
    Close();
    failure_.clear();
    if (!IsRecordableName(path)) {
        failure_ = UnrecordableName(path);
        return false;
    }
    const std::wstring name = WideFromUtf8(path);
    // Tried first, as on Linux: a file that cannot be recorded into is not kept for nothing.
    if (const DWORD error = OpenForWritingError(name); error != ERROR_SUCCESS) {
        failure_ = CreateFailure(path, error);
        return false;
    }
    // Kept before the file is opened: once open it is shared with no one, not even the copy.
    if (const std::string reason = KeepPreviousRecording(std::filesystem::path(name));
        !reason.empty()) {
        failure_ = CouldNotKeep(path, reason);
        return false;
    }
    // No sharing: while the file is open no other program can open it, not even to read. A file
    // another program holds open fails here before it is truncated.
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failure_ = CreateFailure(path, ::GetLastError());
        return false;
    }
    handle_ = file;
    // Only a file on disk can take back a line cut short; a device (NUL) is written as it is.
    disk_ = ::GetFileType(file) == FILE_TYPE_DISK;
    return true;
}

bool CRecordFile::IsOpen() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

void CRecordFile::Write(const std::string& text) {
    if (!IsOpen()) {
        return;
    }
    LARGE_INTEGER start{};
    const bool knowStart =
        disk_ && ::SetFilePointerEx(handle_, LARGE_INTEGER{}, &start, FILE_CURRENT) != 0;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const DWORD chunk = left > MAXDWORD ? MAXDWORD : static_cast<DWORD>(left);
        DWORD written = 0;
        if (::WriteFile(handle_, data, chunk, &written, nullptr) == 0 || written == 0) {
            // Back to where the text began, so the next text does not continue a broken line.
            if (left < text.size() && knowStart &&
                ::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) != 0) {
                ::SetEndOfFile(handle_);
            }
            return;
        }
        data += written;
        left -= written;
    }
}

void CRecordFile::Close() {
    if (IsOpen()) {
        ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}
