// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cwchar>

#include "alarms/alarm_command.h"
#include "winapi/wide_text.h"

namespace {

// The program's environment without variables of ours, then the alarm's, as CreateProcessW wants
// them: each NAME=VALUE ends in NUL, the block in a second NUL. In UTF-16, so any text a meter's
// name holds reaches the command whatever the code page.
std::wstring EnvironmentBlock(const AlarmFacts& facts) {
    std::wstring block;
    if (wchar_t* inherited = ::GetEnvironmentStringsW()) {
        for (const wchar_t* each = inherited; *each != L'\0'; each += std::wcslen(each) + 1) {
            if (::_wcsnicmp(each, L"TOLVEX_", 7) != 0) {
                block.append(each).push_back(L'\0');
            }
        }
        ::FreeEnvironmentStringsW(inherited);
    }
    for (const std::string& each : AlarmEnvironment(facts)) {
        block.append(WideFromUtf8(each)).push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// The system's own cmd.exe, never one that the current folder or PATH would offer first.
std::wstring CommandInterpreter() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return L"C:\\Windows\\System32\\cmd.exe";
    }
    return std::wstring(folder, length) + L"\\cmd.exe";
}

std::string SystemMessage(DWORD code) {
    wchar_t text[256] = {};
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     text, static_cast<DWORD>(std::size(text)), nullptr);
    std::string message = Utf8FromWide(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

std::string CAlarmCommands::Run(const std::string& command, const AlarmFacts& facts) {
    std::wstring environment = EnvironmentBlock(facts);
    const std::wstring interpreter = CommandInterpreter();
    std::wstring line = L"cmd.exe /d /c " + WideFromUtf8(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles inherited: not the meter's line, nor any file the program has open.
    if (!::CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, FALSE,
                          CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                          nullptr, &startup, &process)) {
        return "The alarm command \"" + command +
               "\" could not be started: " + SystemMessage(::GetLastError()) + ".";
    }
    ::CloseHandle(process.hThread);
    running_.push_back({static_cast<long>(process.dwProcessId), command, process.hProcess});
    return {};
}

std::vector<std::string> CAlarmCommands::Reap() {
    std::vector<std::string> failures;
    std::erase_if(running_, [&](const Started& started) {
        if (::WaitForSingleObject(started.process, 0) != WAIT_OBJECT_0) {
            return false;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(started.process, &code);
        ::CloseHandle(started.process);
        if (code == 9009) {  // cmd.exe's "is not recognized"
            failures.push_back("The alarm command \"" + started.command +
                               "\" could not be run: not found (status 9009).");
        } else if (code != 0) {
            failures.push_back("The alarm command \"" + started.command + "\" failed with status " +
                               std::to_string(code) + ".");
        }
        return true;
    });
    return failures;
}
