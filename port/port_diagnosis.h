// SPDX-License-Identifier: MIT
#pragma once
// Why the meter port is not ready, in words a user can act on.

#include <string>

#include "port/port_fault.h"

// One phrase, starting in lower case, without a final full stop; empty for kNone. It names the
// device a link leads to, and says so when the port is being tried again.
std::string DescribePortFault(const PortFault& fault);
