// SPDX-License-Identifier: MIT
#include <windows.h>

#include "calibration/calibration_file.h"
#include "winapi/wide_text.h"

void LoadCalibration(CalibrationTable& table, const std::string& path) {
    table = CalibrationTable{};
    const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    unsigned char data[kCalibrationFileBytes];
    DWORD got = 0;
    // Only a file on disk: a pipe or a device under that name could hold up start-up.
    if (::GetFileType(file) == FILE_TYPE_DISK) {
        // A file on disk delivers the 59 bytes in one read; a short read before its end is retried.
        while (got < sizeof data) {
            DWORD n = 0;
            if (::ReadFile(file, data + got, sizeof data - got, &n, nullptr) == 0 || n == 0) {
                break;
            }
            got += n;
        }
    }
    ::CloseHandle(file);
    ParseCalibration(table, data, got);
}
