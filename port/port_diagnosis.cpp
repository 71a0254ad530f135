// SPDX-License-Identifier: MIT
#include "port/port_diagnosis.h"

#if !defined(_WIN32)
#include <grp.h>
#include <sys/stat.h>
#endif

#include <cctype>
#include <functional>
#include <system_error>

namespace {

#if defined(_WIN32)
// Who may open a COM port is no group's affair on Windows.
std::string PermissionAdvice(const std::string&) {
    return {};
}
#else
// Takes the group from the device node itself; when the node cannot be examined, the advice falls
// back to dialout.
std::string GroupOf(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        return "dialout";
    }
    const group* g = ::getgrgid(st.st_gid);
    // getgrgid returns storage the library reuses, so the name is copied at once; a group without
    // an entry is given by its number.
    return g != nullptr ? std::string(g->gr_name) : std::to_string(st.st_gid);
}

std::string PermissionAdvice(const std::string& device) {
    const std::string group = GroupOf(device);
    return "; join group " + group + " (sudo usermod -aG " + group + " $USER, then log out and in)";
}
#endif

// The device, and the link that leads to it when the port is mapped through one.
std::string Where(const PortFault& f) {
    // A device /dev/ttyUSB0 opened through the link /tmp/m gives "/dev/ttyUSB0 (where /tmp/m
    // leads)"; when both are equal the path is named once.
    return f.device == f.path ? f.device : f.device + " (where " + f.path + " leads)";
}

// Ties one fault kind to a function that builds its text from the fault's own fields when asked.
struct FaultWords {
    PortFaultKind kind;
    std::function<std::string(const PortFault&)> phrase;
    bool saysRetry;  // whether "trying again every second" is added while retrying
};

// Each kind but kNone has one row; a kind added to the enum without a row here would be described
// by an empty string.
const FaultWords kFaultWords[] = {
    {PortFaultKind::kNoPortNumber,
     [](const PortFault& f) {
         return "port number " + std::to_string(f.portNumber) +
                " is not one of 1 to 9, so no device is opened";
     },
     false},
    {PortFaultKind::kNoDevice, [](const PortFault& f) { return "no device at " + f.device; }, true},
    {PortFaultKind::kLinkGone,
     [](const PortFault& f) {
         return "no device at " + f.device + ", where the link " + f.path + " leads";
     },
     true},
    {PortFaultKind::kBusy,
     [](const PortFault& f) { return Where(f) + " is busy: another program has it open"; }, true},
    {PortFaultKind::kPermission,
     [](const PortFault& f) {
         return "permission denied on " + Where(f) + PermissionAdvice(f.device);
     },
     true},
    {PortFaultKind::kNotSerialLine,
     [](const PortFault& f) { return Where(f) + " is not a serial line"; }, true},
    {PortFaultKind::kOpenFailed,
     [](const PortFault& f) {
         // system_category words the platform's own error numbers, so f.error must hold the
         // system's code unchanged.
         return "cannot open " + Where(f) + ": " + std::system_category().message(f.error);
     },
     true},
    {PortFaultKind::kSettingsRefused,
     [](const PortFault& f) {
         return Where(f) +
                " refused the line settings (19200 baud, 8 data bits, no parity, 1 stop bit)";
     },
     true},
    {PortFaultKind::kLost, [](const PortFault& f) { return Where(f) + " went away"; }, true},
    {PortFaultKind::kPseudoTerminalClosed,
     [](const PortFault& f) {
         // saysRetry is false for this row because the text already tells what reopening waits
         // for: the link being made anew.
         return "the pseudo-terminal " + f.device +
                " has closed and its number may now be another terminal's; it is opened again "
                "once " +
                f.path + " is linked anew";
     },
     false},
};

}  // namespace

std::string DescribePortFault(const PortFault& fault) {
    for (const FaultWords& words : kFaultWords) {
        if (words.kind == fault.kind) {
            std::string text = words.phrase(fault);
            if (fault.retrying && words.saysRetry) {
                // With device /dev/ttyUSB0, a retried kNoDevice reads "no device at /dev/ttyUSB0;
                // trying again every second".
                text += "; trying again every second";
            }
            return text;
        }
    }
    return {};
}

std::string DescribeNotReady(PortState state, const PortFault& fault) {
    if (state == PortState::kReady) {
        return {};
    }
    std::string reason = DescribePortFault(fault);
    if (reason.empty()) {
        return reason;
    }
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    return reason + '.';
}
