// SPDX-License-Identifier: MIT
#pragma once
// What the window's command line says of the history store.

#include <optional>
#include <string>

struct HistoryRequest {
    std::optional<std::string> file;  // --history FILE
    bool none = false;                // --no-history
};
