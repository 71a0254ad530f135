// SPDX-License-Identifier: MIT
#pragma once
// Why the meter port is not ready, in words a user can act on.

#include <string>

#include "port/port_fault.h"
#include "port/port_state.h"

// One phrase, starting in lower case, without a final full stop; empty for kNone. It names the
// device a link leads to, and says so when the port is being tried again.
std::string DescribePortFault(const PortFault& fault);

// Why a port in `state` is not ready, as one sentence ("No device at /dev/ttyUSB0."); empty when
// it is ready.
std::string DescribeNotReady(PortState state, const PortFault& fault);
