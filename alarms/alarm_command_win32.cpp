// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cstring>

#include "alarms/alarm_command.h"

namespace {

// The program's environment without variables of ours, then the alarm's, as CreateProcess wants
// them: each NAME=VALUE ends in NUL, the block in a second NUL. The program's code page is UTF-8,
// so the narrow forms carry any text.
std::string EnvironmentBlock(const AlarmFacts& facts) {
    std::string block;
    if (char* inherited = GetEnvironmentStringsA()) {
        for (const char* each = inherited; *each != '\0'; each += std::strlen(each) + 1) {
            if (_strnicmp(each, "TOLVEX_", 7) != 0) {
                block.append(each).push_back('\0');
            }
        }
        FreeEnvironmentStringsA(inherited);
    }
    for (const std::string& each : AlarmEnvironment(facts)) {
        block.append(each).push_back('\0');
    }
    block.push_back('\0');
    return block;
}

std::string SystemMessage(DWORD code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text, nullptr);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

std::string CAlarmCommands::Run(const std::string& command, const AlarmFacts& facts) {
    std::string environment = EnvironmentBlock(facts);
    std::string line = "cmd.exe /d /c " + command;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles inherited: not the meter's line, nor any file the program has open.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        environment.data(), nullptr, &startup, &process)) {
        return "The alarm command \"" + command +
               "\" could not be started: " + SystemMessage(GetLastError()) + ".";
    }
    CloseHandle(process.hThread);
    running_.push_back({static_cast<long>(process.dwProcessId), command, process.hProcess});
    return {};
}

std::vector<std::string> CAlarmCommands::Reap() {
    std::vector<std::string> failures;
    std::erase_if(running_, [&](const Started& started) {
        if (WaitForSingleObject(started.process, 0) != WAIT_OBJECT_0) {
            return false;
        }
        DWORD code = 0;
        GetExitCodeProcess(started.process, &code);
        CloseHandle(started.process);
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
