// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "alarms/command_check.h"
#include "winapi/wide_text.h"

namespace {

// cmd.exe's own commands, which no folder holds.
constexpr std::wstring_view kShellWords[] = {
    L"assoc", L"break",  L"call",     L"cd",    L"chdir",    L"cls",    L"color", L"copy",
    L"date",  L"del",    L"dir",      L"echo",  L"endlocal", L"erase",  L"exit",  L"for",
    L"ftype", L"goto",   L"if",       L"md",    L"mkdir",    L"mklink", L"move",  L"path",
    L"pause", L"popd",   L"prompt",   L"pushd", L"rd",       L"rem",    L"ren",   L"rename",
    L"rmdir", L"set",    L"setlocal", L"shift", L"start",    L"time",   L"title", L"type",
    L"ver",   L"verify", L"vol",
};

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// Whether the system finds `word` as cmd.exe would run it: as it stands when it has an
// extension, otherwise with each of PATHEXT's.
bool Found(const std::wstring& word) {
    wchar_t found[MAX_PATH];
    const std::size_t dot = word.find_last_of(L'.');
    const std::size_t slash = word.find_last_of(L"\\/");
    const bool hasExtension =
        dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    if (hasExtension &&
        ::SearchPathW(nullptr, word.c_str(), nullptr, MAX_PATH, found, nullptr) != 0) {
        return true;
    }
    wchar_t extensions[512] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"PATHEXT", extensions, 512);
    std::wstring_view rest =
        length > 0 && length < 512 ? std::wstring_view(extensions, length) : L".COM;.EXE;.BAT;.CMD";
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(L';');
        const std::wstring extension(rest.substr(0, semicolon));
        if (!extension.empty() && ::SearchPathW(nullptr, word.c_str(), extension.c_str(), MAX_PATH,
                                                found, nullptr) != 0) {
            return true;
        }
        rest.remove_prefix(semicolon == std::wstring_view::npos ? rest.size() : semicolon + 1);
    }
    return false;
}

}  // namespace

std::string CommandFault(std::string_view command) {
    const std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return "The command is empty.";
    }
    std::string_view rest = command.substr(start);
    std::string_view first;
    if (rest.front() == '"') {
        // A quoted program: a path with spaces.
        const std::size_t close = rest.find('"', 1);
        first = rest.substr(1, close == std::string_view::npos ? close : close - 1);
    } else {
        first = rest.substr(0, rest.find_first_of(" \t&|<>()"));
    }
    const std::wstring word = WideFromUtf8(first);
    if (word.empty() || word.find_first_of(L"%^!*?") != std::wstring::npos ||
        std::find(std::begin(kShellWords), std::end(kShellWords), Lower(word)) !=
            std::end(kShellWords)) {
        return {};
    }
    if (Found(word)) {
        return {};
    }
    const std::string missing =
        "The command \"" + std::string(first) + "\" is not a program that can be run";
    return word.find_first_of(L"\\/:") != std::wstring::npos
               ? missing + "."
               : missing + ": no such program in the folders of PATH.";
}
