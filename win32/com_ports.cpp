// SPDX-License-Identifier: MIT
#include "win32/com_ports.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "port/meter_port.h"
#include "winapi/wide_text.h"

namespace {

constexpr wchar_t kSerialComm[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The number of "COM<n>", or 0.
int ComNumber(const std::string& name) {
    int number = 0;
    if (name.size() <= 3 || name.compare(0, 3, "COM") != 0) {
        return 0;
    }
    const auto [end, error] = std::from_chars(name.data() + 3, name.data() + name.size(), number);
    return error == std::errc() && end == name.data() + name.size() ? number : 0;
}

// Each listed port as its name and the driver's device.
std::vector<std::pair<std::string, std::string>> ListedPorts() {
    std::vector<std::pair<std::string, std::string>> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialComm, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return ports;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t device[256] = {};
        wchar_t name[64] = {};
        DWORD deviceLength = static_cast<DWORD>(std::size(device));
        DWORD nameBytes = sizeof name - sizeof(wchar_t);
        DWORD type = REG_NONE;
        const LSTATUS status = ::RegEnumValueW(key, index, device, &deviceLength, nullptr, &type,
                                               reinterpret_cast<BYTE*>(name), &nameBytes);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status == ERROR_SUCCESS && type == REG_SZ) {
            ports.emplace_back(Utf8FromWide(name), Utf8FromWide(device));
        }
    }
    ::RegCloseKey(key);
    return ports;
}

}  // namespace

std::vector<std::string> PresentComPorts() {
    auto ports = ListedPorts();
    std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) {
        return std::make_pair(ComNumber(a.first), a.first) <
               std::make_pair(ComNumber(b.first), b.first);
    });
    std::vector<std::string> lines;
    for (const auto& [name, device] : ports) {
        const int number = ComNumber(name);
        const bool numbered = !CMeterPort::DevicePathFor(number).empty();
        lines.push_back(name + "  " + device + "  " +
                        (numbered ? "port " + std::to_string(number) : "no port number"));
    }
    return lines;
}

std::string PortFieldTip(std::optional<int> number, const std::vector<std::string>& ports) {
    const std::string device = number ? CMeterPort::DevicePathFor(*number) : std::string();
    std::string tip = device.empty() ? "Port numbers 1 to 9 open a device"
                                     : "Port " + std::to_string(*number) + " opens " + device;
    if (ports.empty()) {
        return tip + "\n\nNo serial devices found.";
    }
    tip += "\n\nSerial devices present:";
    for (const std::string& line : ports) {
        tip += "\n" + line;
    }
    return tip;
}
