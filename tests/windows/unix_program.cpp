// SPDX-License-Identifier: MIT
#include "tests/windows/unix_program.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "winapi/wide_text.h"

namespace {

// Starts Linux programs from a test running under Wine and finds the paths they need: Unix names
// of Windows files, the link behind a COM port and the simulator. StartUnix keeps no handle, so a
// caller follows a program's progress by polling its effects with WaitFor.
std::wstring QuotedCommandLine(const std::string& program, const std::vector<std::string>& args) {
    std::wstring line = L"\"" + WideFromUtf8(program) + L"\"";
    for (const std::string& arg : args) {
        line += L" \"" + WideFromUtf8(arg) + L"\"";
    }
    return line;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string UnixPathOf(const std::filesystem::path& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Only Wine's kernel32 exports this name, so it is looked up at run time; linking to it would
    // keep the program from starting on Windows.
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) {
        return {};
    }
    char* name = unixName(path.c_str());
    if (name == nullptr) {
        return {};
    }
    std::string result = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

std::string WinePortLink(int portNumber) {
    std::string prefix = Environment("WINEPREFIX");
    if (prefix.empty()) {
        prefix = Environment("HOME") + "/.wine";
    }
    return prefix + "/dosdevices/com" + std::to_string(portNumber);
}

void StartUnix(const std::string& program, const std::vector<std::string>& arguments) {
    // CreateProcessW may write into the command line, so it gets a buffer that can be changed.
    std::wstring line = QuotedCommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Wine maps Z: to the Unix root by default.
    const std::wstring windowsName = L"Z:" + WideFromUtf8(program);
    if (::CreateProcessW(windowsName.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &info) == 0) {
        throw std::runtime_error("cannot start " + program);
    }
    for (const HANDLE handle : {info.hThread, info.hProcess}) {
        if (handle != nullptr) {
            ::CloseHandle(handle);
        }
    }
}

bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so it is tried at least once, even if the time
    // is already up.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        ::Sleep(20);
    }
    return true;
}

std::string SimulatorPath() {
    return Environment("TOLVEX_SIM");
}
