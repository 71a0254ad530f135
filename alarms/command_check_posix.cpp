// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "alarms/command_check.h"

namespace {

// The shell's own commands and words, which no folder holds.
constexpr std::string_view kShellWords[] = {
    ".",     ":",      "[",     "alias",  "break", "case",  "cd",   "command", "continue", "echo",
    "eval",  "exec",   "exit",  "export", "false", "for",   "if",   "kill",    "printf",   "pwd",
    "read",  "return", "set",   "shift",  "test",  "times", "trap", "true",    "type",     "ulimit",
    "umask", "unset",  "until", "wait",   "while", "{",     "(",    "!",
};

bool Runnable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string CommandFault(std::string_view command) {
    const std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return "The command is empty.";
    }
    const std::size_t end = command.find_first_of(" \t;|&<>()", start);
    const std::string word(
        command.substr(start, end == std::string_view::npos ? end : end - start));
    if (word.find_first_of("'\"\\$`*?[~=") != std::string::npos ||
        std::find(std::begin(kShellWords), std::end(kShellWords), word) != std::end(kShellWords)) {
        return {};
    }
    const std::string missing = "The command \"" + word + "\" is not a program that can be run";
    if (word.find('/') != std::string::npos) {
        return Runnable(word) ? std::string() : missing + ".";
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        if (Runnable((folder.empty() ? std::string(".") : std::string(folder)) + "/" + word)) {
            return {};
        }
        if (colon == std::string_view::npos) {
            break;
        }
        folders.remove_prefix(colon + 1);
    }
    return missing + ": no such program in the folders of PATH.";
}
