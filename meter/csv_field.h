// SPDX-License-Identifier: MIT
#pragma once
// A range letter as a CSV field: letters are raw frame bytes, so one may need quoting.

#include <string>

inline std::string CsvLetterField(char c) {
    if (c == '"') {
        return "\"\"\"\"";
    }
    if (c == ',' || c == '\n' || c == '\r') {
        return std::string("\"") + c + "\"";
    }
    return std::string(1, c);
}
