// SPDX-License-Identifier: MIT
#include "port/port_fault.h"

#include <cerrno>

namespace {

struct ErrorKind {
    int error;
    PortFaultKind kind;
};

// A pseudo-terminal whose other end has closed refuses with EIO: it is as good as gone.
constexpr ErrorKind kOpenErrors[] = {
    {ENOENT, PortFaultKind::kNoDevice},   {ENXIO, PortFaultKind::kNoDevice},
    {ENODEV, PortFaultKind::kNoDevice},   {EIO, PortFaultKind::kNoDevice},
    {EACCES, PortFaultKind::kPermission}, {EPERM, PortFaultKind::kPermission},
    {EROFS, PortFaultKind::kPermission},  {EBUSY, PortFaultKind::kBusy},
    {EWOULDBLOCK, PortFaultKind::kBusy},  {ENOTTY, PortFaultKind::kNotSerialLine},
    {ENOTDIR, PortFaultKind::kNoDevice},  {ELOOP, PortFaultKind::kNoDevice},
};

}  // namespace

PortFaultKind FaultOfOpenError(int error) {
    for (const ErrorKind& e : kOpenErrors) {
        if (e.error == error) {
            return e.kind;
        }
    }
    return PortFaultKind::kOpenFailed;
}

bool FaultMayPass(PortFaultKind kind) {
    return kind != PortFaultKind::kNone && kind != PortFaultKind::kNoPortNumber;
}
