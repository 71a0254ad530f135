// SPDX-License-Identifier: MIT
#pragma once
// Which names the record file may be created under.

#include <string_view>

// A mark in a name that makes it another file's name, and why, for the user.
struct UnrecordableMark {
    std::string_view mark;
    const char* reason;
};

inline constexpr UnrecordableMark kUnrecordableMarks[] = {
    // U+FFFD (in UTF-8): the mark a name gets where its bytes or characters could not be decoded.
    {"\xEF\xBF\xBD", "the name was not stored as it was typed; type it again in Options"},
    // The system takes a name only up to its first NUL byte.
    {std::string_view("\0", 1),
     "the name holds a NUL byte, where the system would end it; type it again in Options"},
};

// Why `path` may not be recorded under (an empty name has a message of its own), or null.
inline const char* UnrecordableReason(std::string_view path) {
    for (const UnrecordableMark& mark : kUnrecordableMarks) {
        if (path.find(mark.mark) != std::string_view::npos) {
            return mark.reason;
        }
    }
    return nullptr;
}

inline bool IsRecordableName(std::string_view path) {
    return !path.empty() && UnrecordableReason(path) == nullptr;
}
