// SPDX-License-Identifier: MIT
#include "broker/topic.h"

namespace {

bool Control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

}  // namespace

std::string TopicLevel(std::string_view name) {
    std::string level;
    for (const char c : name) {
        level += c == '+' || c == '#' || c == '/' || Control(c) ? '_' : c;
    }
    return level.empty() ? "meter" : level;
}

std::string DiscoveryId(std::string_view name) {
    std::string id;
    for (const char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            id += c;
        } else if (c >= 'A' && c <= 'Z') {
            id += static_cast<char>(c - 'A' + 'a');
        } else {
            id += '_';
        }
    }
    return id.empty() ? "meter" : id;
}

std::string CheckTopicBase(std::string_view base) {
    std::size_t levelStart = 0;
    for (std::size_t i = 0; i <= base.size(); ++i) {
        if (i == base.size() || base[i] == '/') {
            if (i == levelStart) {
                return "The topic base \"" + std::string(base) +
                       "\" has an empty level: write it as lab/bench.";
            }
            levelStart = i + 1;
        } else if (base[i] == '+' || base[i] == '#' || Control(base[i])) {
            return "The topic base holds a wildcard (+, #) or a control character: it names "
                   "topics, it does not match them.";
        }
    }
    return {};
}
