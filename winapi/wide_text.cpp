// SPDX-License-Identifier: MIT
#include "winapi/wide_text.h"

#include <windows.h>

#include <limits>

namespace {

// The conversion calls count in int; anything longer is no name or text this program handles.
bool FitsInt(std::size_t size) {
    return size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
    // The API treats a zero length as an error, so empty text returns early. Text too long for int
    // also comes back empty.
    if (text.empty() || !FitsInt(text.size())) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // A null buffer of size 0 only asks for the length. The explicit input length keeps a
    // terminator out of the count: the two bytes of "é" need 1 unit.
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
    }
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || !FitsInt(text.size())) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // Measured first because sizes differ: "€" is one UTF-16 unit but needs 3 bytes. A result of 0
    // means failure and gives an empty string.
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr,
                              nullptr);
    }
    return narrow;
}
