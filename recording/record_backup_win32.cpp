// SPDX-License-Identifier: MIT
#include <windows.h>

#include <atomic>
#include <string>

#include "recording/record_backup.h"
#include "recording/system_reason_win32.h"

namespace {

// Why the entry at `backup` may not be replaced by a backup, empty when it may: a link (to
// somebody's file elsewhere) or a folder is left as it is.
std::string InTheWay(const std::filesystem::path& backup) {
    const DWORD attributes = ::GetFileAttributesW(backup.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {};  // nothing there, or nothing the move below could replace either
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "it is a symbolic link, which is left as it is";
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "it is a folder, which is left as it is";
    }
    return {};
}

// A name in `backup`'s folder that no file has: the copy is made there, so a full drive or a
// failed copy never costs the older backup nor leaves a piece of the new one under its name.
std::filesystem::path TemporaryBeside(const std::filesystem::path& backup) {
    static std::atomic<unsigned> counter{0};
    return backup.parent_path() /
           (L"." + backup.filename().wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) +
            L"-" + std::to_wstring(counter++) + L".part");
}

}  // namespace

std::string ReplaceBackup(const std::filesystem::path& file, const std::filesystem::path& backup) {
    if (std::string inTheWay = InTheWay(backup); !inTheWay.empty()) {
        return inTheWay;
    }
    std::filesystem::path temporary;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        temporary = TemporaryBeside(backup);
        // Never over a file that is there: a name taken meanwhile is tried again with the next.
        error = ::CopyFileW(file.c_str(), temporary.c_str(), TRUE) != 0 ? ERROR_SUCCESS
                                                                        : ::GetLastError();
    }
    if (error == ERROR_FILE_EXISTS) {
        return SystemReason(error);  // nothing of ours was made
    }
    if (error == ERROR_SUCCESS &&
        ::MoveFileExW(temporary.c_str(), backup.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        error = ::GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        ::DeleteFileW(temporary.c_str());  // what a copy cut short left, if anything
        return SystemReason(error);
    }
    return {};
}
