// SPDX-License-Identifier: MIT
#include "port/serial_devices.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "port/meter_port.h"

namespace {

// Resolves listed paths and numbered ports to real devices, keeps the terminals among them and
// words the results as text lines. CompleteSerialDevices resolves and filters the list first, then
// AddPortNumbers matches ports against the canonical paths it left, and sorting comes last.
// Devices are told apart by canonical path, and an empty one means that nothing is there. No state
// is kept between calls: the file system and /proc/tty/drivers are read anew.
constexpr char kStableNames[] = "/dev/serial/by-id";

// The error_code overload reports a missing path or dangling link without throwing; callers see
// that as an empty string.
std::string Canonical(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? std::string() : real.string();
}

// Finds the name backwards, by resolving each entry until one leads to the device, so `device`
// must already be canonical. Without the folder the loop has nothing to visit and the name stays
// empty.
std::string StableNameOf(const std::string& device) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kStableNames, error)) {
        if (Canonical(entry.path()) == device) {
            return entry.path().string();
        }
    }
    return {};
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Where port number `n` leads, when something is there.
std::string PortDevice(int n) {
    return Canonical(CMeterPort::DevicePathFor(n));
}

// Whether a terminal driver of /proc/tty/drivers ("pty_slave /dev/pts 136 0-1048575 pty:slave")
// owns the device number.
bool TerminalDriverOwns(unsigned major, unsigned minor) {
    std::ifstream drivers("/proc/tty/drivers");
    for (std::string line; std::getline(drivers, line);) {
        std::istringstream fields(line);
        std::string name, node, minors;
        unsigned driverMajor = 0;
        if (!(fields >> name >> node >> driverMajor >> minors) || driverMajor != major) {
            continue;
        }
        unsigned first = 0, last = 0;
        // The count of numbers read tells the two forms apart: "64" gives 1 and must match
        // exactly, "0-1048575" gives 2 and is an inclusive range.
        const int read = std::sscanf(minors.c_str(), "%u-%u", &first, &last);
        if ((read == 1 && minor == first) || (read == 2 && minor >= first && minor <= last)) {
            return true;
        }
    }
    return false;
}

// Told by the device number, without opening it: opening a serial line raises its modem lines.
bool IsTerminalDevice(const std::string& path) {
    struct stat info {};
    // Block devices have major and minor numbers of their own, so the character-device test must
    // come before the driver lookup.
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
           TerminalDriverOwns(major(info.st_rdev), minor(info.st_rdev));
}

}  // namespace

std::vector<SerialDevice> CompleteSerialDevices(std::vector<SerialDevice> listed) {
    std::vector<SerialDevice> devices;
    for (SerialDevice& device : listed) {
        device.path = Canonical(device.path);
        if (device.path.empty() || !IsTerminalDevice(device.path)) {
            continue;
        }
        device.stableName = StableNameOf(device.path);
        devices.push_back(std::move(device));
    }
    // Must run before the sort, since devices known only by a port number are appended at the end.
    AddPortNumbers(devices);
    // Plain text order, so /dev/ttyUSB10 comes before /dev/ttyUSB2.
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
    return devices;
}

// Expects canonical paths in `devices`. Numbers are appended in rising order to what `ports`
// already holds, so a second call on the same list would repeat them.
void AddPortNumbers(std::vector<SerialDevice>& devices) {
    for (int n = 1; n <= 9; ++n) {
        const std::string device = PortDevice(n);
        if (device.empty() || !IsTerminalDevice(device)) {
            continue;
        }
        auto it = std::find_if(devices.begin(), devices.end(),
                               [&](const SerialDevice& d) { return d.path == device; });
        if (it == devices.end()) {
            SerialDevice only;
            only.path = device;
            only.stableName = StableNameOf(device);
            devices.push_back(std::move(only));
            // push_back may move the whole vector, so the iterator is taken again before use.
            it = devices.end() - 1;
        }
        it->ports.push_back(n);
    }
}

std::vector<std::string> PortsLeadingToNoSerialDevice() {
    std::vector<std::string> lines;
    for (int n = 1; n <= 9; ++n) {
        // An empty path is a port with nothing behind it, which is passed over rather than
        // reported.
        if (const std::string device = PortDevice(n);
            !device.empty() && !IsTerminalDevice(device)) {
            lines.push_back("port " + std::to_string(n) + ": " + CMeterPort::DevicePathFor(n) +
                            " leads to " + device + ", which is not a serial device");
        }
    }
    return lines;
}

std::string FormatSerialDevice(const SerialDevice& device) {
    std::string line = device.path;
    const auto add = [&line](const std::string& part) { line += "  " + part; };
    if (!device.stableName.empty()) {
        add(device.stableName);
    }
    if (!device.description.empty()) {
        add(Quoted(device.description));
    }
    if (!device.manufacturer.empty()) {
        add("by " + Quoted(device.manufacturer));
    }
    // Zero counts as an identifier; only a negative value means none. Vendor 291 and product 10
    // give "USB 0123:000a".
    if (device.vendorId >= 0) {
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", static_cast<unsigned>(device.vendorId),
                      static_cast<unsigned>(device.productId));
        add(std::string("USB ") + ids);
    }
    if (!device.serialNumber.empty()) {
        add("serial " + Quoted(device.serialNumber));
    }
    if (device.ports.empty()) {
        add("no port number");
    } else {
        std::string ports = device.ports.size() == 1 ? "port" : "ports";
        for (std::size_t i = 0; i < device.ports.size(); ++i) {
            // Ports 2 and 5 give "ports 2, 5"; port 3 alone gives "port 3".
            ports += (i == 0 ? " " : ", ") + std::to_string(device.ports[i]);
        }
        add(ports);
    }
    return line;
}
