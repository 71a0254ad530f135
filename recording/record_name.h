// SPDX-License-Identifier: MIT
#pragma once
// Which names the record file may be created under.

#include <string_view>

// Not an empty name, nor one holding U+FFFD (in UTF-8): the mark a name gets where its bytes or
// characters could not be decoded, so recording under it would write to a file of another name.
inline bool IsRecordableName(std::string_view path) {
    constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
    return !path.empty() && path.find(kReplacementCharacter) == std::string_view::npos;
}
