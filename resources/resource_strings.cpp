// SPDX-License-Identifier: MIT
#include "resources/resource_strings.h"

#include <array>

#include "resources/control_ids.h"

namespace {

// Finds fixed texts by number, scanning a small table from the start; a number that has no entry
// gives an empty string.
struct StringResource {
    int id;
    const char* text;
};

constexpr std::array kStrings{
    StringResource{ResourceId::kAboutString, "&About TolvexUSB..."},
};

}  // namespace

std::string ResourceString(int id) {
    for (const StringResource& s : kStrings) {
        if (s.id == id) {
            return s.text;
        }
    }
    return {};
}
