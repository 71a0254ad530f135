// SPDX-License-Identifier: MIT
#include "port/port_fault.h"

// True for kPseudoTerminalClosed too, though its description omits the every-second note.
bool FaultMayPass(PortFaultKind kind) {
    return kind != PortFaultKind::kNone && kind != PortFaultKind::kNoPortNumber;
}
