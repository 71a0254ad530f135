// SPDX-License-Identifier: MIT
#pragma once
// The system's words for a Windows error, as the record file's failures quote them.

#include <windows.h>

#include <string>
#include <system_error>

// Without the full stop and line end the system ends them with ("Access is denied").
inline std::string SystemReason(DWORD error) {
    std::string text = std::system_category().message(static_cast<int>(error));
    while (!text.empty() && (text.back() == '.' || text.back() == '\r' || text.back() == '\n' ||
                             text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}
