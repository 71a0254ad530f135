// SPDX-License-Identifier: MIT
#pragma once
// What the Options dialog edits; after construction these are the values the About box shows.

#include <string>

struct OptionsValues {
    std::string fileName;  // UTF-8
    int period = 0;
    int port = 0;
    int separatorIndex = -1;  // 0 Dot, 1 Comma, -1 none chosen
};
