// SPDX-License-Identifier: MIT
#pragma once
// Why the meter port is not ready, as the open or the read found it.

#include <string>

enum class PortFaultKind {
    kNone,
    kNoPortNumber,          // outside 1..9: nothing is opened
    kNoDevice,              // nothing at the path
    kLinkGone,              // the path is a link and its device is gone
    kBusy,                  // another program holds the device
    kPermission,            // the user may not open it
    kNotSerialLine,         // it opens but is no terminal
    kOpenFailed,            // any other reason the open gave
    kSettingsRefused,       // it opened but refused the line settings or the read mode
    kLost,                  // it went away while open
    kPseudoTerminalClosed,  // a pseudo-terminal went away; its number may since be someone else's
};

struct PortFault {
    PortFaultKind kind = PortFaultKind::kNone;
    int error = 0;       // the system's error code of the step that failed
    std::string path;    // what the port number maps to: the per-user link or /dev/ttyUSB<n-1>
    std::string device;  // where that leads, also when it is gone
    int portNumber = 0;
    bool retrying = false;  // tried again every second from the poll cycle

    bool operator==(const PortFault&) const = default;
};

// Whether a port left with this fault is tried again from the poll cycle.
bool FaultMayPass(PortFaultKind kind);
