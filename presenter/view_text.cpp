// SPDX-License-Identifier: MIT
#include "presenter/view_text.h"

std::string ViewText(const std::string& singleByte) {
    std::string utf8;
    utf8.reserve(singleByte.size());
    for (const char c : singleByte) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}
